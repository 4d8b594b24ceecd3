// The game in the desktop's language. Each ctest entry runs this program under one LANG
// (tests/ui/CMakeLists.txt): English.* under en_US.UTF-8, Chinese.* under zh_CN.UTF-8 and C.
#include "ui_fixture.h"

#include "engine/texts.h"
#include "ui/language.h"
#include "ui/replay_panel.h"
#include "ui/step_box.h"
#include "ui/ui_texts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

using uitest::BoxAnswerer;

bool hasChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFF00 && u <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// The buttons of the newest open box, as they read.
QStringList newestBoxButtons() {
    QStringList texts;
    const QList<QWidget*> boxes = ui::openMessageBoxes();
    if (auto* box = boxes.isEmpty() ? nullptr : qobject_cast<QMessageBox*>(boxes.back())) {
        for (QAbstractButton* b : box->buttons()) {
            texts.append(b->text().remove(QLatin1Char('&')));
        }
    }
    return texts;
}

// A menu's items as a screen reader reads them (separators left out), sub-menus after a ">".
QStringList readMenu(QMenu* menu, const QString& prefix = {}) {
    QStringList names;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; iface != nullptr && i < iface->childCount(); ++i) {
        const QString name = iface->child(i)->text(QAccessible::Name);
        if (!name.isEmpty()) {
            names.append(prefix + name);
        }
    }
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            names += readMenu(a->menu(), prefix + QStringLiteral(">"));
        }
    }
    return names;
}

// Runs the queued command of an action, as choosing it from the menu does.
void choose(QAction* action) {
    ASSERT_NE(action, nullptr);
    action->trigger();
    QCoreApplication::processEvents();
}

struct SeenBox {
    QString text;
    QStringList buttons;
};

// Records each box's text and buttons, and answers with the button the policy names.
struct BoxRecorder {
    explicit BoxRecorder(BoxAnswerer::Policy policy = {}) : answerer(std::move(policy)) {
        answerer.onBox = [this](const QString& text) {
            seen.push_back({text, newestBoxButtons()});
        };
    }
    BoxAnswerer answerer;
    std::vector<SeenBox> seen;
};

// The desktop's language applied as the program does at start-up, before the window exists.
class LanguageTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        choice = ui::applyDesktopLanguage();
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        ui::applyLanguage({ui::Language::Chinese, QStringLiteral("zh-CN")});
    }
    ui::LanguageChoice choice;
};

class English : public LanguageTest {};
class Chinese : public LanguageTest {};

// Guards the choice: the first desktop language the game has; C and POSIX are the game's own
// Chinese; a desktop in languages the game lacks gets English.
TEST(LanguageChoice, FirstDesktopLanguageTheGameHas) {
    struct Case {
        QStringList uiLanguages;
        ui::Language language;
        QString locale;
    };
    using ui::Language;
    for (const Case& c : {
             Case{{"zh-CN", "zh-Hans-CN", "zh"}, Language::Chinese, "zh-CN"},
             Case{{"zh-TW", "zh-Hant-TW"}, Language::Chinese, "zh-TW"},
             Case{{"C"}, Language::Chinese, "zh-CN"},
             Case{{"POSIX"}, Language::Chinese, "zh-CN"},
             Case{{"en-US", "en-Latn-US", "en"}, Language::English, "en-US"},
             Case{{"en", "zh-CN"}, Language::English, "en"},
             Case{{"fr-FR", "fr", "zh_CN", "zh"}, Language::Chinese, "zh_CN"},
             Case{{"de-DE", "de"}, Language::English, "en"},
             Case{{}, Language::English, "en"},
         }) {
        const ui::LanguageChoice got = ui::chooseLanguage(c.uiLanguages);
        EXPECT_EQ(got.language, c.language) << c.uiLanguages.join(',').toStdString();
        EXPECT_EQ(got.locale, c.locale) << c.uiLanguages.join(',').toStdString();
    }
}

// Guards what an English desktop shows before play: the title, the tray tip, the menu as a
// screen reader reads it, the step box's name and the information boxes with their buttons.
TEST_F(English, TheWindowTheMenuAndTheBoxesSpeakEnglish) {
    ASSERT_EQ(choice.language, ui::Language::English);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Talbrisk·Quorvane v2.1 - Number Wrestling "
                                                    "Game  Website: http://www.talbrisk.example"));
    if (window->tray().icon() != nullptr) {
        EXPECT_EQ(window->tray().icon()->toolTip(),
                  QStringLiteral("Talbrisk·Quorvane - Number Wrestling Game"));
    }
    EXPECT_EQ(readMenu(window->commandMenu().menu()),
              (QStringList{"New Game", "End and Score", "Rules...", "About...",
                           "Release Page (Updates)...", "Quiet Mode", "Keep on Top",
                           "Winning Solutions", "Hint", "Finish the Game", "Undo", "Redo",
                           "Warn When the Game Is Lost", "Records...", "Exit", "Close This Menu",
                           ">1. By Dovrin - 111 moves - Highlight: pairing with 91 - Added 1 "
                           "September 2010",
                           ">2. By Dovrin - 101 moves - Highlight: beats his own previous record - "
                           "Added 2 September 2010",
                           ">3. By Dovrin - 99 moves - Highlight: the king returns and breaks the "
                           "record again - Added 2 September 2010",
                           ">Replay My Steps..."}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->stepBox())->text(QAccessible::Name),
              QStringLiteral("Steps"));

    struct Case {
        const char* item;
        const char* start;
    };
    for (const Case& c : {Case{ui::texts::kMenuRules, "Swap any two numbered tiles that stand in "
                                                      "the same row or the same column"},
                          Case{ui::texts::kMenuAbout, "Talbrisk·Quorvane v2.1 - Number Wrestling "
                                                      "Game\n\nSwap along rows and columns"},
                          Case{ui::texts::kMenuMySteps, "First copy a text in this form to the "
                                                        "clipboard:\n\n1,91\n91,11\n"}}) {
        BoxRecorder boxes;
        choose(window->commandMenu().action(c.item));
        ASSERT_EQ(boxes.seen.size(), 1u) << c.item;
        EXPECT_TRUE(boxes.seen[0].text.startsWith(QString::fromUtf8(c.start)))
            << boxes.seen[0].text.toStdString();
        EXPECT_FALSE(hasChinese(boxes.seen[0].text)) << boxes.seen[0].text.toStdString();
        EXPECT_EQ(boxes.seen[0].buttons, QStringList{"OK"});
    }
}

// Guards what an English desktop shows in play: a box for a repeated pick, the refusal in the
// title, a replay's prompt with its panel and buttons, and the report with its units.
TEST_F(English, PromptsRefusalsAndTheReportSpeakEnglish) {
    BoxRecorder boxes([](const QString& text) {
        return text.startsWith(QStringLiteral("Error in step")) ? QStringLiteral("Yes") : QString();
    });
    QStringList panelButtons;
    boxes.answerer.onBox = [&, record = boxes.answerer.onBox](const QString& text) {
        record(text);
        if (window->replayHost().panel() != nullptr && panelButtons.isEmpty()) {
            for (QPushButton* b : {window->replayHost().panel()->stopButton(),
                                   window->replayHost().panel()->pauseButton(),
                                   window->replayHost().panel()->exitButton()}) {
                panelButtons.append(b->text());
            }
        }
    };

    click(5);
    click(5);
    click(16); // not in the row or column of 5
    EXPECT_EQ(titles.back(), QStringLiteral("These two cannot be swapped: swaps go along rows "
                                            "and columns only (right-click for the rules)"));

    QGuiApplication::clipboard()->setText(QStringLiteral("1,91\n0,5\n"));
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);

    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("You have already picked this tile. Please pick "
                                                 "another one! (Right-click it to put it back.)"));
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("Error in step 2 (number out of range: smallest "
                                                 "1, largest 100): 0,5\n\nGo on with the replay? "
                                                 "(This step will be skipped.)"));
    EXPECT_EQ(boxes.seen[1].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(panelButtons, (QStringList{"Stop Replay", "Pause Replay", "Exit Program"}));
    static const QRegularExpression report(QStringLiteral(
        "^Moves made: 1, of which 1 removed a tile\\. Tiles removed: 1; tiles left on the board: "
        "99\\.\n\nTime taken: [0-9.]+ (ms|s|min)\\. Average per tile removed: [0-9.]+ "
        "(ms|s|min)$"));
    EXPECT_TRUE(report.match(boxes.seen[2].text).hasMatch()) << boxes.seen[2].text.toStdString();
    EXPECT_EQ(boxes.seen[2].buttons, QStringList{"OK"});
    for (const SeenBox& box : boxes.seen) {
        EXPECT_FALSE(hasChinese(box.text)) << box.text.toStdString();
    }
    for (const QString& title : titles) {
        EXPECT_FALSE(hasChinese(title)) << title.toStdString();
    }
}

// Guards the step format across languages: a log written under English replays the same moves
// on a Chinese desktop, whose report is the game's own Chinese.
TEST_F(English, AStepLogCopiedUnderEnglishReplaysUnderChinese) {
    click(1);
    click(91);
    click(91);
    click(11);
    const QString log = window->stepBox()->logText();
    EXPECT_EQ(log, QStringLiteral("01,91\r\n91,11\r\n"));

    window.reset();
    ui::applyLanguage({ui::Language::Chinese, QStringLiteral("zh-CN")});
    window = std::make_unique<ui::MainWindow>(time, time);
    window->start();
    ASSERT_TRUE(uitest::waitFor([this] { return window->isVisible(); }));

    BoxRecorder boxes;
    QGuiApplication::clipboard()->setText(log);
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.startsWith(
        QStringLiteral("总共走了 2 步，其中消掉方格的有 2 步，您总共消去了 2 个方格，台面还有 98 "
                       "个方格。\n\n所用时间：")))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(boxes.seen[0].buttons, QStringList{"确定"});
    EXPECT_EQ(window->stepBox()->logText(), log);
}

// Guards a Chinese desktop (and the C locale): every text is the game's own, byte for byte, and
// the toolkit's words are Chinese too: the boxes' buttons and the step box's context menu.
TEST_F(Chinese, TheGameSpeaksItsOwnTextsAndTheToolkitChinese) {
    ASSERT_EQ(choice.language, ui::Language::Chinese);
    for (int i = 0; i < engine::texts::kTextCount; ++i) {
        const auto id = engine::texts::TextId(i);
        EXPECT_EQ(engine::texts::text(id), engine::texts::sourceText(id)) << i;
    }
    EXPECT_EQ(
        window->windowTitle(),
        QStringLiteral("Talbrisk·Quorvane v2.1 - 数字角力游戏  官网：http://www.talbrisk.example"));
    const QStringList menu = readMenu(window->commandMenu().menu());
    ASSERT_EQ(menu.size(), 20);
    EXPECT_EQ(menu.mid(0, 16),
              (QStringList{"新游戏", "终止清算", "规则...", "关于...", "发布页(更新)...",
                           "安静模式", "保持最前", "成功走法", "提示", "演示余下走法", "撤销",
                           "重做", "无法消完时提醒", "成绩...", "退出", "取消此菜单"}));
    EXPECT_EQ(
        menu[16],
        QStringLiteral(">1、作者：Dovrin - 步数：111步 - 亮点：91配对 - 录入时间：2010年9月1日"));
    EXPECT_EQ(menu[19], QStringLiteral(">演示我的步骤..."));

    BoxRecorder boxes([](const QString& text) {
        return text.startsWith(QStringLiteral("第 1 步")) ? QStringLiteral("否(N)")
                                                          : QStringLiteral("取消");
    });
    choose(window->commandMenu().action(ui::texts::kMenuRules));
    choose(window->commandMenu().action(ui::texts::kMenuNewGame));
    QGuiApplication::clipboard()->setText(QStringLiteral("0,5"));
    QTest::keyClick(window->stepBox(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[0].text, QString::fromUtf8(ui::texts::kRules).replace("\r\n", "\n"));
    EXPECT_EQ(boxes.seen[0].buttons, QStringList{"确定"});
    EXPECT_EQ(boxes.seen[1].buttons, (QStringList{"确定", "取消"}));
    EXPECT_EQ(boxes.seen[2].text, QStringLiteral("第 1 步出错(数字超出范围，最小值 1；最大值 100)："
                                                 "0,5\n\n请问是否继续自动演示？(继续则忽略此步)"));
    // Qt's Chinese catalogue writes the keys after Yes and No, as Chinese desktops show them.
    EXPECT_EQ(boxes.seen[2].buttons, (QStringList{"是(Y)", "否(N)"}));

    const std::unique_ptr<QMenu> context(window->stepBox()->createStandardContextMenu());
    QStringList items;
    for (QAction* a : context->actions()) {
        if (!a->isSeparator()) {
            items.append(a->text());
        }
    }
    EXPECT_TRUE(items.filter(QStringLiteral("复制")).size() == 1) << items.join('|').toStdString();
    for (const QString& item : items) {
        EXPECT_TRUE(hasChinese(item)) << item.toStdString();
    }
}

} // namespace
