// The menu's commands.
#include "command_menu.h"

#include "engine/game.h"
#include "replay/solutions.h"
#include "ui/main_window.h"
#include "ui/toolkit.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <string>
#include <utility>

namespace ui {

CommandMenu::CommandMenu(MainWindow& window) : window_(window) {
    menu_ = new QMenu(texts::translated(texts::kMenuFile), &window_);
    engine::Game& game = window_.game();
    replay::ReplayDriver& driver = window_.driver();

    // A new game or a settlement in the middle of a move or a replay replaces the board; the
    // move and the replay notice and end without touching it.
    addCommand(menu_, texts::kMenuNewGame, [&game] { engine::confirmNewGame(game); });
    settleAction_ = addCommand(menu_, texts::kMenuSettle, [&game] { engine::settle(game); });
    settleAction_->setEnabled(false);
    menu_->addSeparator();
    addCommand(menu_, texts::kMenuRules, [this] { window_.showRules(); });
    addCommand(menu_, texts::kMenuAbout, [this] { showAbout(); });
    addCommand(menu_, texts::kMenuReleasePage, [this] { openReleasePage(); });
    menu_->addSeparator();
    quietAction_ = addCommand(menu_, texts::kMenuQuiet, [] {});
    quietAction_->setCheckable(true);
    keepOnTopAction_ = addCommand(menu_, texts::kMenuKeepOnTop,
                                  [this] { window_.setKeepOnTop(keepOnTopAction_->isChecked()); });
    keepOnTopAction_->setCheckable(true);
    menu_->addSeparator();
    QMenu* solutions = menu_->addMenu(texts::translated(texts::kMenuSolutions));
    for (std::size_t i = 0; i < replay::kSolutions.size(); ++i) {
        const replay::Solution& solution = replay::kSolutions[i];
        solutionActions_.at(i) = addCommand(
            solutions, texts::translatedGameText(solution.caption),
            [&driver, script = std::string(solution.script)] { driver.startReplay(script); });
    }
    solutions->addSeparator();
    addCommand(solutions, texts::kMenuMySteps, [&driver] { driver.showInstructions(); });
    menu_->addSeparator();
    addCommand(menu_, texts::kMenuExit, [this] { window_.exitProgram(); });
    menu_->addSeparator();
    addCommand(menu_, texts::kMenuCancel, [] {});
}

QAction* CommandMenu::addCommand(QMenu* into, const char* caption, std::function<void()> body) {
    return addCommand(into, texts::translated(caption), std::move(body));
}

QAction* CommandMenu::addCommand(QMenu* into, const QString& caption, std::function<void()> body) {
    auto* a = new QAction(caption, this);
    into->addAction(a);
    actions_.append(a);
    connect(
        a, &QAction::triggered, this,
        [this, body = std::move(body)] {
            if (!window_.programEnding()) {
                body();
            }
        },
        Qt::QueuedConnection);
    return a;
}

QAction* CommandMenu::action(const char* caption) const {
    const QString text = texts::translated(caption);
    for (QAction* a : actions_) {
        if (a->text() == text) {
            return a;
        }
    }
    return nullptr;
}

QAction* CommandMenu::solutionAction(int index) const {
    return solutionActions_.at(static_cast<std::size_t>(index));
}

bool CommandMenu::quietMode() const {
    return quietAction_ != nullptr && quietAction_->isChecked();
}

void CommandMenu::setSettleEnabled(bool enabled) {
    settleAction_->setEnabled(enabled);
}

void CommandMenu::popUp() {
    popUpAt(QCursor::pos() + QPoint(3, 3));
}

void CommandMenu::popUpAt(QPoint globalPos) {
    if (!window_.programEnding()) {
        menu_->popup(globalPos);
    }
}

void CommandMenu::close() {
    menu_->close();
}

// ---- Small commands ------------------------------------------------------------------------

void CommandMenu::showAbout() {
    messageBox(QString::fromStdString(texts::aboutText()), Buttons::Ok);
}

void CommandMenu::openReleasePage() {
    // The desktop's own URL handler; it neither goes through a shell nor waits for the browser.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(texts::releasePageUrl())));
}

} // namespace ui
