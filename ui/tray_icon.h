// The notification-area icon: hides and shows the window, and opens the command menu.
#pragma once

#include <QObject>

class QSystemTrayIcon;

namespace ui {

class MainWindow;

// The tray handler's codes: left release, left double-click, right release / context key.
inline constexpr int kTrayLeftRelease = 1;
inline constexpr int kTrayDoubleClick = 2;
inline constexpr int kTrayContext = 3;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(MainWindow& window);

    // Creates the icon on first use, or refreshes it, and shows it where there is a tray.
    void install();
    void hide();
    void onTrayEvent(int code);

    QSystemTrayIcon* icon() const { return tray_; }

private:
    MainWindow& window_;
    QSystemTrayIcon* tray_ = nullptr;
};

} // namespace ui
