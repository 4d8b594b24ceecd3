// The window layer's side of a replay: the control panel, the clipboard's text, the yes/no
// prompts, and the warm-up that makes the first replay start as quickly as later ones.
#pragma once

#include "replay/replay_driver.h"
#include "ui/replay_panel.h"

#include <QObject>
#include <QPointer>

#include <string>

namespace ui {

class MainWindow;
class Sleeper;

class ReplayHost : public QObject, public replay::ReplayHost {
    Q_OBJECT
public:
    ReplayHost(MainWindow& window, Sleeper& sleeper);

    void showInfo(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    void sleepMs(int ms) override;
    void pumpEvents() override;
    std::string clipboardText() override;
    replay::TextPieces clipboardPieces() override;
    // The panel below the main window; its buttons drive the window's replay driver.
    void openPanel() override;
    void closePanel() override;
    bool programEnding() override;

    // The open panel, or null.
    ReplayPanel* panel() const { return panel_; }

    // Does once, while the board is on screen and the player looks at it, what the first
    // replay panel and the first message box would otherwise do on the way to the first move.
    void prepareFirstReplay();

private:
    MainWindow& window_;
    Sleeper& sleeper_;
    QPointer<ReplayPanel> panel_;
};

} // namespace ui
