// The menu's commands.
#include "command_menu.h"

#include "engine/game.h"
#include "replay/solutions.h"
#include "ui/keep_texts.h"
#include "ui/main_window.h"
#include "ui/toolkit.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QShortcut>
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
    // The solver's two commands; they have nothing to do during a replay or a move, and their
    // bodies check that again, since a command runs after its menu has closed.
    MoveAdvisor& advisor = window_.advisor();
    hintAction_ = addCommand(menu_, texts::kMenuHint, [&advisor] { advisor.hint(); });
    addShortcuts(hintAction_, {QKeySequence(Qt::Key_H)});
    finishAction_ = addCommand(menu_, texts::kMenuFinish, [&advisor] { advisor.finish(); });
    // Undo and redo take a move back or play it again; the warning's search then looks at the
    // position they lead to.
    undoAction_ = addCommand(menu_, texts::kMenuUndo, [this, &game, &advisor] {
        if (undoAvailable() && engine::undoMove(game) && !window_.programEnding()) {
            advisor.undoneOrRedone();
        }
    });
    addShortcuts(undoAction_, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction_ = addCommand(menu_, texts::kMenuRedo, [this, &game, &advisor] {
        if (redoAvailable() && engine::redoMove(game) && !window_.programEnding()) {
            advisor.undoneOrRedone();
        }
    });
    addShortcuts(redoAction_, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                               QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Checked at every start: the warning is there unless the player switches it off.
    warnLostAction_ = addCommand(menu_, texts::kMenuWarnLost, [this, &advisor] {
        advisor.setLossWarning(warnLostAction_->isChecked());
    });
    warnLostAction_->setCheckable(true);
    warnLostAction_->setChecked(true);
    addCommand(menu_, texts::kMenuRecords, [this] { window_.keeper().showRecords(); });
    connect(menu_, &QMenu::aboutToShow, this, &CommandMenu::updateEnabledStates);
    updateEnabledStates();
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
        [this, body] {
            if (!window_.programEnding()) {
                body();
            }
        },
        Qt::QueuedConnection);
    bodies_.insert(a, std::move(body));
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

void CommandMenu::addShortcuts(QAction* action, const QList<QKeySequence>& keys) {
    // The action's own shortcuts act only while the open menu has the focus.
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, &window_);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(
            shortcut, &QShortcut::activated, this,
            [this, action] {
                if (!window_.programEnding()) {
                    bodies_.value(action)();
                }
            },
            Qt::QueuedConnection);
    }
}

bool CommandMenu::undoAvailable() const {
    return !window_.programEnding() && window_.driver().state() == replay::ReplayState::Idle &&
           engine::canUndo(window_.game());
}

bool CommandMenu::redoAvailable() const {
    return !window_.programEnding() && window_.driver().state() == replay::ReplayState::Idle &&
           engine::canRedo(window_.game());
}

void CommandMenu::updateEnabledStates() {
    const bool advice = window_.advisor().available();
    hintAction_->setEnabled(advice);
    finishAction_->setEnabled(advice);
    undoAction_->setEnabled(undoAvailable());
    redoAction_->setEnabled(redoAvailable());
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
