// The command menu: one QAction per command, shared by every place that pops the menu up (the
// window, a tile, the tray icon, the keyboard), with the solutions and the check marks.
#pragma once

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

private:
    // A command: one action in `into`, whose body runs as an event of its own after the menu
    // has closed, and never once the program is ending.
    QAction* addCommand(QMenu* into, const char* caption, std::function<void()> body);
    QAction* addCommand(QMenu* into, const QString& caption, std::function<void()> body);
    void showAbout();
    void openReleasePage();

    MainWindow& window_;
    QMenu* menu_ = nullptr;
    QAction* settleAction_ = nullptr;
    QAction* quietAction_ = nullptr;
    QAction* keepOnTopAction_ = nullptr;
    std::array<QAction*, 3> solutionActions_{};
    QList<QAction*> actions_;
};

} // namespace ui
