// The kept game through whole processes: the program killed (SIGKILL) at random moments of play
// and started again, and two copies started at once.
#include "keep/kept_game.h"
#include "keep/state_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kKills = 100;
constexpr int kSimultaneousStarts = 20;
constexpr int kStartBoundMs = 60000;
// The play before a kill lasts up to this long; every tenth start is killed while starting.
constexpr int kMaxPlayMs = 300;
constexpr int kMaxStartKillMs = 150;

// What a child printed as it started.
struct ChildStart {
    std::string title;
    bool keeping = false;
    std::vector<int> board;
    std::vector<std::string> log;
};

// A child program on the test's private folders; killed when it goes out of scope.
class Child {
public:
    Child(const QProcessEnvironment& env, const QStringList& args) {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(QUORVANE_KEPT_GAME_CHILD), args);
    }
    ~Child() { kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The start-up lines, once "ready" came; none when the child ended or took too long.
    std::optional<ChildStart> waitReady() {
        QElapsedTimer timer;
        timer.start();
        ChildStart start;
        while (timer.elapsed() < kStartBoundMs) {
            while (process_.canReadLine()) {
                const std::string line = process_.readLine().trimmed().toStdString();
                if (line == "ready") {
                    return start;
                }
                const std::size_t space = line.find(' ');
                const std::string key = line.substr(0, space);
                const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
                if (key == "title") {
                    start.title = value;
                } else if (key == "keeping") {
                    start.keeping = value == "1";
                } else if (key == "board") {
                    for (const QString& n : QString::fromStdString(value).split(' ')) {
                        start.board.push_back(n.toInt());
                    }
                } else if (key == "log") {
                    for (const QString& l :
                         QString::fromStdString(value).split(';', Qt::SkipEmptyParts)) {
                        start.log.push_back(l.toStdString());
                    }
                }
            }
            if (process_.state() == QProcess::NotRunning) {
                return std::nullopt;
            }
            process_.waitForReadyRead(100);
        }
        return std::nullopt;
    }
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill(); // SIGKILL
            process_.waitForFinished(kStartBoundMs);
        }
    }

private:
    QProcess process_;
};

class KeptGameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
            env.insert(QString::fromLatin1(v), home.path() + "/" + v);
        }
        stateFolder = (home.path() + "/XDG_STATE_HOME/" + keep::kFolderName).toStdString();
    }
    std::string keptPath() const { return stateFolder + "/" + keep::kKeptGameFile; }
    // Anything moved aside means a kept file was found bad.
    QStringList movedAside() const {
        return QDir(QString::fromStdString(stateFolder))
            .entryList({QStringLiteral("*.bad-*")}, QDir::AllEntries | QDir::System);
    }

    QTemporaryDir home;
    QProcessEnvironment env;
    std::string stateFolder;
};

// The position a log replays to on a fresh board; empty when a line is not a legal move.
std::vector<int> replayLog(const std::vector<std::string>& log) {
    engine::Board board;
    engine::GameState state;
    for (const std::string& line : log) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos ||
            !engine::applyMove(board, state, engine::TileRef{std::atoi(line.c_str())},
                               engine::TileRef{std::atoi(line.c_str() + comma + 1)})) {
            return {};
        }
    }
    std::vector<int> cells;
    for (int row = 0; row < engine::kBoardSide; ++row) {
        for (int column = 0; column < engine::kBoardSide; ++column) {
            cells.push_back(board.numberAt(row, column));
        }
    }
    return cells;
}

// Guards against a kill at any moment (in a move's animation, a settlement's box, the worker's
// write, the start-up itself) leaving a kept game that is partial, corrupt or not the one a
// completed move left: each start shows exactly the kept game's position, its log replays to
// it, and no file is ever found bad.
TEST_F(KeptGameProcessTest, KilledAtRandomMomentsAlwaysComesBackWhole) {
    // A fresh seed each run; QUORVANE_KEPT_SEED re-runs one.
    const char* given = std::getenv("QUORVANE_KEPT_SEED");
    const std::uint64_t seed = given != nullptr && *given != '\0'
                                   ? std::strtoull(given, nullptr, 10)
                                   : std::random_device{}();
    std::mt19937_64 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int restored = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("start " + std::to_string(i));
        // What the next start must show: the kept game as the last write left it.
        const keep::ReadResult before = keep::readFile(keptPath(), keep::kMaxKeptFileBytes);
        ASSERT_NE(before.status, keep::ReadStatus::Bad);
        std::vector<std::string> expectedLog;
        if (before.status == keep::ReadStatus::Read) {
            const auto kept = keep::parseKeptGame(before.text);
            ASSERT_TRUE(kept) << before.text;
            for (const keep::KeptMove& m : kept->done) {
                expectedLog.push_back(engine::tileCaption(m.first) + "," +
                                      engine::tileCaption(m.second));
            }
        }
        Child child(env, {QStringLiteral("play"), QString::number(rng())});
        if (i % 10 == 9) {
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % kMaxStartKillMs));
            child.kill();
            continue;
        }
        const auto start = child.waitReady();
        ASSERT_TRUE(start);
        EXPECT_EQ(start->log, expectedLog);
        EXPECT_EQ(start->board, replayLog(start->log));
        EXPECT_TRUE(start->keeping);
        if (!expectedLog.empty()) {
            ++restored;
            EXPECT_NE(start->title.find("已恢复上次未完的一局"), std::string::npos) << start->title;
        }
        ASSERT_TRUE(movedAside().isEmpty()) << movedAside().join(' ').toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % kMaxPlayMs));
        child.kill();
    }
    // The play must really have left games to bring back, or the test shows nothing.
    EXPECT_GT(restored, kKills / 4);
}

// Guards against two copies both keeping (and so both writing) the game: started at the same
// moment, exactly one holds the lock and the other says in its title that it does not keep.
TEST_F(KeptGameProcessTest, TwoCopiesStartedAtOnceNeverBothKeep) {
    for (int i = 0; i < kSimultaneousStarts; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        Child first(env, {QStringLiteral("idle")});
        Child second(env, {QStringLiteral("idle")});
        const auto a = first.waitReady();
        const auto b = second.waitReady();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->keeping, b->keeping);
        const std::string& guestTitle = a->keeping ? b->title : a->title;
        EXPECT_NE(guestTitle.find("游戏已在另一个窗口中运行"), std::string::npos) << guestTitle;
    }
}

} // namespace
