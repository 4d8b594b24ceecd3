// The command menu: one QAction per command, shared by every place that pops the menu up (the
// window, a tile, the tray icon, the keyboard), with the solutions and the check marks.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;

namespace ui {

class MainWindow;

class CommandMenu : public QObject {
    Q_OBJECT
public:
    // The commands act on the window's game, replay driver and window commands.
    explicit CommandMenu(MainWindow& window);

    QMenu* menu() const { return menu_; }
    // Opens the menu 3 px right of and below the pointer, or at a point (the keyboard's menu).
    void popUp();
    void popUpAt(QPoint globalPos);
    void close();

    QAction* action(const char* caption) const; // by its caption (ui_texts.h)
    QAction* solutionAction(int index) const;
    // The check marks.
    bool quietMode() const;
    void setSettleEnabled(bool enabled);
    // The states that follow the game, set as the menu is about to show: the hint and "finish
    // the game" are disabled during a replay and while a move is being resolved, undo and redo
    // also when there is nothing to take back or play again.
    void updateEnabledStates();
    bool undoAvailable() const;
    bool redoAvailable() const;

private:
    // A command: one action in `into`, whose body runs as an event of its own after the menu
    // has closed, and never once the program is ending.
    QAction* addCommand(QMenu* into, const char* caption, std::function<void()> body);
    QAction* addCommand(QMenu* into, const QString& caption, std::function<void()> body);
    // The command's shortcuts: shown beside its caption, and working wherever the focus is in
    // the main window through shortcuts of the window's own, which run the command's body
    // whatever state the menu item was last shown in (the body checks for itself).
    void addShortcuts(QAction* action, const QList<QKeySequence>& keys);
    void showAbout();
    void openReleasePage();

    MainWindow& window_;
    QMenu* menu_ = nullptr;
    QAction* settleAction_ = nullptr;
    QAction* quietAction_ = nullptr;
    QAction* keepOnTopAction_ = nullptr;
    QAction* hintAction_ = nullptr;
    QAction* finishAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* warnLostAction_ = nullptr;
    std::array<QAction*, 3> solutionActions_{};
    QList<QAction*> actions_;
    QHash<QAction*, std::function<void()>> bodies_;
};

} // namespace ui
