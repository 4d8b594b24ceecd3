// The kept game and the records through the main window: brought back at the next start as it
// was, not kept when it should not be, bad files moved aside, unwritable folders, a second copy.
#include "keep/kept_game.h"
#include "keep/records.h"
#include "keep/state_files.h"
#include "replay/solutions.h"
#include "replay/step_script.h"
#include "ui/keep_texts.h"
#include "ui/step_box.h"
#include "ui/ui_fixture.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using uitest::BoxAnswerer;
using uitest::waitFor;

// The moves of built-in solution 3: 99 moves, the last one the final pair.
std::vector<std::pair<int, int>> solutionMoves() {
    std::vector<std::pair<int, int>> moves;
    for (const replay::StepLine& line : replay::parseStepScript(replay::kSolutions[2].script)) {
        moves.emplace_back(line.first, line.second);
    }
    return moves;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Root reads and writes through file permissions; while one of these lives, the calling thread
// has the capabilities that allow it switched off, so a test sees what a player would.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (active_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

class KeptGameTest : public uitest::WindowTest {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        uitest::clearKeptFiles();
    }

    // The program ends (as the close box ends it: the writes asked for are finished) and starts
    // again on the same folders and the same clock.
    void restart() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = std::make_unique<ui::MainWindow>(time, time);
        QObject::connect(window.get(), &QWidget::windowTitleChanged,
                         [this](const QString& t) { titles.append(t); });
        window->start();
        ASSERT_TRUE(waitFor([this] { return window->isVisible(); }));
    }
    void play(int count, int from = 0) {
        const auto moves = solutionMoves();
        for (int i = from; i < from + count; ++i) {
            click(moves[static_cast<std::size_t>(i)].first);
            click(moves[static_cast<std::size_t>(i)].second);
        }
    }
    void trigger(const char* caption) {
        window->commandMenu().action(caption)->trigger();
        QCoreApplication::processEvents();
    }
    std::vector<int> cells() const {
        std::vector<int> out;
        for (int row = 0; row < engine::kBoardSide; ++row) {
            for (int column = 0; column < engine::kBoardSide; ++column) {
                out.push_back(window->game().board.numberAt(row, column));
            }
        }
        return out;
    }
    fs::path keptPath() const { return window->keeper().keptGamePath(); }
    fs::path recordsPath() const { return window->keeper().recordsPath(); }
    bool kept() {
        window->keeper().flush();
        return fs::exists(fs::symlink_status(keptPath()));
    }
    std::optional<keep::Records> recordsOnDisk() {
        window->keeper().flush();
        return keep::parseRecords(readText(recordsPath()));
    }
    // The names moved aside in the file's folder.
    static std::vector<fs::path> movedAside(const fs::path& path) {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(path.parent_path())) {
            if (entry.path().filename().string().starts_with(path.filename().string() + ".bad-")) {
                out.push_back(entry.path());
            }
        }
        return out;
    }
    bool freshBoard() const {
        return window->game().board.tileCount() == engine::kTileCount &&
               window->game().state.startTime == 0 && window->game().history.done.empty();
    }
};

// Guards against a game that comes back other than it was: the board (tile 100's rest too), the
// log, the clock, the help used, and undo and redo across the restart.
TEST_F(KeptGameTest, ComesBackAsItWasWithUndoAndRedo) {
    play(12);
    time.now += 60'000;
    ASSERT_TRUE(engine::undoMove(window->game()));
    ASSERT_TRUE(engine::undoMove(window->game()));
    const engine::Game& g = window->game();
    const std::vector<int> board = cells();
    const QString log = window->stepBox()->logText();
    window->keeper().flush();
    // The clock as the last keeping read it (the undo's glide ran on after it).
    const std::int64_t elapsed = keep::parseKeptGame(readText(keptPath()))->elapsedMs;
    const bool hundredEnabled = g.board.tile(engine::TileRef{100}).enabled;
    const auto disabled = g.state.disabledTile;
    const int cooldown = g.state.hundredCooldown;

    restart();
    engine::Game& r = window->game();
    EXPECT_EQ(cells(), board);
    EXPECT_EQ(window->stepBox()->logText(), log);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("已恢复上次未完的一局：第 10 步"));
    EXPECT_EQ(time.now - r.state.startTime, elapsed);
    EXPECT_EQ(r.help.undos, 2);
    EXPECT_EQ(r.board.tile(engine::TileRef{100}).enabled, hundredEnabled);
    EXPECT_EQ(r.state.disabledTile, disabled);
    EXPECT_EQ(r.state.hundredCooldown, cooldown);
    EXPECT_TRUE(window->commandMenu().action(ui::texts::kMenuSettle)->isEnabled());
    for (int n = 1; n <= engine::kTileCount; ++n) {
        EXPECT_EQ(tile(n) != nullptr, r.board.findTile(n).has_value()) << n;
    }

    ASSERT_TRUE(engine::redoMove(r));
    ASSERT_TRUE(engine::redoMove(r));
    EXPECT_EQ(r.state.counters.steps, 12);
    EXPECT_EQ(window->stepBox()->logText().count(QStringLiteral("\r\n")), 12);
    // Everything taken back, then the program ends: redo still brings the game back.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(engine::undoMove(r)) << i;
    }
    restart();
    EXPECT_EQ(window->game().history.undone.size(), 12u);
    ASSERT_TRUE(engine::redoMove(window->game()));
    play(1, 1); // the game goes on from there
    EXPECT_EQ(window->game().state.counters.steps, 2);
    EXPECT_TRUE(window->game().history.undone.empty());
}

// Guards against keeping what is over or not the player's: a game with no move, a settled game
// (gone once its report shows), a game dropped by "new game", and a replay's game.
TEST_F(KeptGameTest, KeepsOnlyThePlayersGameInProgress) {
    BoxAnswerer answerer;
    EXPECT_FALSE(kept());
    play(3);
    EXPECT_TRUE(kept());
    answerer.onBox = [this](const QString&) {
        window->keeper().flush();
        EXPECT_FALSE(fs::exists(keptPath())) << "the report is open: the game is over";
    };
    trigger(ui::texts::kMenuSettle);
    ASSERT_TRUE(waitFor([this] { return freshBoard() && !window->game().state.busy; }));
    answerer.onBox = {};
    EXPECT_FALSE(kept());
    EXPECT_EQ(recordsOnDisk()->played, 1);

    play(3);
    ASSERT_TRUE(kept());
    trigger(ui::texts::kMenuNewGame); // confirmed by the answerer
    ASSERT_TRUE(waitFor([this] { return freshBoard() && !window->game().state.busy; }));
    EXPECT_FALSE(kept());
    EXPECT_EQ(recordsOnDisk()->played, 2); // it had removed tiles

    // A replay replaces the player's game: neither is kept, and only the player's is counted.
    play(3);
    ASSERT_TRUE(kept());
    std::string script;
    for (const auto& [a, b] : solutionMoves()) {
        if (script.size() < 40) {
            script += engine::tileCaption(a) + "," + engine::tileCaption(b) + "\r\n";
        }
    }
    bool keptDuringReplay = false;
    const std::uint64_t playersBoard = window->game().generation;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Once the replay's board stands and has a move (the player's game is kept until its
        // reset is done).
        if (window->game().generation != playersBoard && !window->game().history.done.empty() &&
            kept()) {
            keptDuringReplay = true;
        }
    });
    probe.start(1);
    window->driver().startReplay(script);
    probe.stop();
    EXPECT_FALSE(keptDuringReplay) << answerer.texts.join('\n').toStdString();
    ASSERT_TRUE(waitFor([this] { return freshBoard() && !window->game().state.busy; }));
    EXPECT_FALSE(kept());
    EXPECT_EQ(recordsOnDisk()->played, 3);
    restart();
    EXPECT_TRUE(freshBoard());
}

// Guards against records that a won game does not set, a record the title does not name, and a
// records box that clears without asking or does not clear.
TEST_F(KeptGameTest, AWinSetsRecordsShownInTheBoxAndClearedOnlyWhenConfirmed) {
    auto answerer = std::make_unique<BoxAnswerer>();
    play(99);
    ASSERT_TRUE(waitFor([this] { return freshBoard() && !window->game().state.busy; }));
    EXPECT_FALSE(kept());
    ASSERT_TRUE(titles.filter(QStringLiteral("新纪录（未用帮助）：")).size() == 1)
        << titles.join('\n').toStdString();
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("最少 99 步获胜")))
        << window->windowTitle().toStdString();
    const auto records = recordsOnDisk();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->played, 1);
    EXPECT_EQ(records->won, 1);
    EXPECT_EQ(records->unaided.fewestWinMoves, 99);
    EXPECT_EQ(records->unaided.mostRemoved, 100);
    EXPECT_FALSE(records->helped.mostRemoved);

    answerer.reset();
    // The box: OK first (nothing cleared), then "clear" refused, then "clear" confirmed.
    QStringList answers = {QStringLiteral("OK"), QStringLiteral("清除成绩..."),
                           QStringLiteral("Cancel"), QStringLiteral("清除成绩..."),
                           QStringLiteral("OK")};
    BoxAnswerer chooser(
        [&answers](const QString&) { return answers.isEmpty() ? QString() : answers.takeFirst(); });
    for (int i = 0; i < 3; ++i) {
        window->keeper().showRecords();
    }
    ASSERT_GE(chooser.texts.size(), 5);
    EXPECT_TRUE(chooser.texts[0].contains(QStringLiteral("共玩 1 局，获胜 1 局。")))
        << chooser.texts[0].toStdString();
    EXPECT_TRUE(chooser.texts[0].contains(QStringLiteral("最少步数获胜：99 步")));
    EXPECT_EQ(chooser.texts[2], QStringLiteral("确定要清除全部成绩吗？清除后无法找回。"));
    EXPECT_EQ(recordsOnDisk(), keep::Records{});
    EXPECT_EQ(window->keeper().records(), keep::Records{});
}

// ---- Bad files ----------------------------------------------------------------------------

struct BadFile {
    const char* name;
    // Puts the bad thing at the path; `valid` is a kept game's whole text.
    std::function<void(const fs::path& path, const std::string& valid)> make;
    bool unreadable = false;
};

// The case's name in test names and messages.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

class BadKeptFileTest : public KeptGameTest, public ::testing::WithParamInterface<BadFile> {};

// Guards against a bad kept file crashing the start, being trusted, or being lost: the game
// starts fresh, says so once, moves the file aside whole, and keeps the next game again.
TEST_P(BadKeptFileTest, StartsFreshAndMovesItAside) {
    play(5);
    ASSERT_TRUE(kept());
    const fs::path path = keptPath();
    const std::string valid = readText(path);
    window.reset();
    fs::remove(path);
    GetParam().make(path, valid);
    // What the file holds, read also when it is unreadable (as a user without root's override
    // runs the suite), with its permissions put back as they were.
    std::string content;
    if (fs::is_regular_file(fs::symlink_status(path))) {
        const fs::perms was = fs::status(path).permissions();
        fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
        content = readText(path);
        fs::permissions(path, was);
    }
    {
        std::optional<WithoutFileOverride> noOverride;
        if (GetParam().unreadable) {
            noOverride.emplace();
        }
        restart();
    }
    EXPECT_TRUE(freshBoard());
    EXPECT_EQ(titles.filter(QStringLiteral("上次未完的一局无法恢复")).size(), 1)
        << titles.join('\n').toStdString();
    EXPECT_FALSE(fs::exists(fs::symlink_status(keptPath())));
    const std::vector<fs::path> aside = movedAside(keptPath());
    ASSERT_EQ(aside.size(), 1u);
    if (fs::is_regular_file(fs::symlink_status(aside[0]))) {
        fs::permissions(aside[0], fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(readText(aside[0]), content);
    }
    play(1);
    EXPECT_TRUE(kept());
    EXPECT_TRUE(keep::parseKeptGame(readText(keptPath())));
}

const BadFile kBadFiles[] = {
    {"empty", [](const fs::path& p, const std::string&) { writeText(p, ""); }},
    {"truncated",
     [](const fs::path& p, const std::string& v) { writeText(p, v.substr(0, v.size() - 7)); }},
    {"garbage",
     [](const fs::path& p, const std::string&) {
         std::string bytes;
         for (int i = 0; i < 4096; ++i) {
             bytes += static_cast<char>((i * 7919) & 0xff);
         }
         writeText(p, bytes);
     }},
    {"ten_megabytes",
     [](const fs::path& p, const std::string& v) {
         std::string big = v;
         while (big.size() < 10 * 1024 * 1024) {
             big += "01,91\r\n";
         }
         writeText(p, big);
     }},
    {"future_version",
     [](const fs::path& p, const std::string& v) {
         writeText(p, "quorvane-game 2" + v.substr(v.find("\r\n")));
     }},
    {"illegal_move",
     [](const fs::path& p, const std::string& v) {
         std::string bad = v;
         bad.insert(bad.find("redo "), "01,12\r\n"); // not in one line on that board
         const std::size_t count = bad.find("moves 5");
         bad.replace(count, 7, "moves 6");
         writeText(p, bad);
     }},
    {"directory", [](const fs::path& p, const std::string&) { fs::create_directory(p); }},
    {"symlink_elsewhere",
     [](const fs::path& p, const std::string& v) {
         // A valid game behind the link: still not followed.
         writeText(p.string() + "-target", v);
         fs::create_symlink(p.string() + "-target", p);
     }},
    {"unreadable",
     [](const fs::path& p, const std::string& v) {
         writeText(p, v);
         fs::permissions(p, fs::perms::none);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadKeptFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// Guards against a bad records file stopping the game or costing a later record: it is moved
// aside once, and the next game's records are written.
TEST_F(KeptGameTest, BadRecordsFileIsMovedAsideAndLaterRecordsKept) {
    window.reset();
    fs::create_directories(fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) /
                           keep::kFolderName);
    restart();
    const fs::path records = recordsPath();
    window.reset();
    writeText(records, "quorvane-records 1\r\nplayed \xff\r\n");
    restart();
    EXPECT_EQ(titles.filter(QStringLiteral("成绩文件无法读取")).size(), 1);
    ASSERT_EQ(movedAside(records).size(), 1u);
    BoxAnswerer answerer;
    play(4);
    trigger(ui::texts::kMenuSettle);
    ASSERT_TRUE(waitFor([this] { return freshBoard() && !window->game().state.busy; }));
    const auto onDisk = recordsOnDisk();
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->played, 1);
    EXPECT_EQ(onDisk->unaided.mostRemoved, 4);
}

// ---- Folders that cannot be written --------------------------------------------------------

// A small tmpfs of the test's own over a folder, unmounted at the end whatever happens.
class TinyTmpfs {
public:
    explicit TinyTmpfs(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~TinyTmpfs() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    TinyTmpfs(const TinyTmpfs&) = delete;
    TinyTmpfs& operator=(const TinyTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    bool setReadOnly(bool readOnly) {
        return ::mount("tmpfs", at_.c_str(), "tmpfs",
                       MS_REMOUNT | (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0ul),
                       "size=64k,mode=0700") == 0;
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// Guards against a full disk, a read-only folder or one that cannot be made stopping the game
// or nagging each move, and against keeping not resuming once the folder can be written again.
TEST_F(KeptGameTest, UnwritableFoldersPlayOnAndKeepingResumes) {
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const fs::path base = fs::path(savedState.toStdString()).parent_path() / "tiny";
    struct RestoreEnvironment {
        QByteArray value;
        ~RestoreEnvironment() { qputenv("XDG_STATE_HOME", value); }
    } restoreEnvironment{savedState};
    window.reset();
    TinyTmpfs tiny(base);
    if (!tiny.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
    }
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(base.string()));
    BoxAnswerer answerer;
    const fs::path kept = base / keep::kFolderName / keep::kKeptGameFile;

    // Full: a filler takes every block once the folder (and its lock) exist.
    restart();
    {
        std::ofstream filler(base / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    play(6);
    window->keeper().flush();
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    fs::remove(base / "filler");
    play(1, 6);
    window->keeper().flush();
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(keep::parseKeptGame(readText(kept))->done.size(), 7u);

    // Read-only: the kept game stays as it was; writable again, the next move is kept.
    window->keeper().flush();
    ASSERT_TRUE(tiny.setReadOnly(true));
    play(2, 7);
    window->keeper().flush();
    EXPECT_EQ(keep::parseKeptGame(readText(kept))->done.size(), 7u);
    ASSERT_TRUE(tiny.setReadOnly(false));
    play(1, 9);
    window->keeper().flush();
    EXPECT_EQ(keep::parseKeptGame(readText(kept))->done.size(), 10u);

    // Read-only from the start: the game comes back, nothing is kept and no box opens; then
    // writable again.
    window.reset();
    ASSERT_TRUE(tiny.setReadOnly(true));
    restart();
    EXPECT_EQ(window->game().state.counters.steps, 10);
    play(2, 10);
    window->keeper().flush();
    EXPECT_EQ(keep::parseKeptGame(readText(kept))->done.size(), 10u);
    ASSERT_TRUE(tiny.setReadOnly(false));
    play(1, 12);
    window->keeper().flush();
    EXPECT_EQ(keep::parseKeptGame(readText(kept))->done.size(), 13u);

    // Read-only from the start without a lock file: the kept game cannot come back, and once
    // the folder is writable the new game's first write moves it aside instead of over it.
    window.reset();
    ASSERT_TRUE(fs::remove(base / keep::kFolderName / keep::kLockFile));
    ASSERT_TRUE(tiny.setReadOnly(true));
    restart();
    EXPECT_EQ(window->game().state.counters.steps, 0);
    ASSERT_TRUE(tiny.setReadOnly(false));
    play(1);
    window->keeper().flush();
    EXPECT_EQ(keep::parseKeptGame(readText(kept))->done.size(), 1u);
    int asideWithThirteen = 0;
    for (const auto& entry : fs::directory_iterator(base / keep::kFolderName)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(keep::kKeptGameFile) + ".", 0) == 0) {
            const auto aside = keep::parseKeptGame(readText(entry.path()));
            asideWithThirteen += aside && aside->done.size() == 13u ? 1 : 0;
        }
    }
    EXPECT_EQ(asideWithThirteen, 1);

    // A folder that cannot be made at all (a file stands in its place).
    window.reset();
    fs::remove_all(base / keep::kFolderName);
    writeText(base / keep::kFolderName, "");
    restart();
    play(2);
    window->keeper().flush();
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    window.reset();
    fs::remove(base / keep::kFolderName);
}

// Guards against a second copy writing (or restoring) the game the first one keeps.
TEST_F(KeptGameTest, ASecondCopyNeitherKeepsNorRestores) {
    play(4);
    window->keeper().flush();
    const std::string before = readText(keptPath());
    ui::MainWindow second(time, time);
    second.start();
    EXPECT_FALSE(second.keeper().keeping());
    EXPECT_TRUE(second.windowTitle().contains(QStringLiteral("游戏已在另一个窗口中运行")));
    EXPECT_EQ(second.game().board.tileCount(), engine::kTileCount);
    const auto moves = solutionMoves();
    for (int i = 0; i < 2; ++i) {
        for (int n : {moves[static_cast<std::size_t>(i)].first,
                      moves[static_cast<std::size_t>(i)].second}) {
            QTest::mouseClick(second.board().tileWidget(n), Qt::LeftButton, Qt::NoModifier,
                              QPoint(25, 25));
        }
    }
    EXPECT_EQ(second.game().state.counters.steps, 2);
    second.keeper().flush();
    window->keeper().flush();
    EXPECT_EQ(readText(keptPath()), before);
}

} // namespace
