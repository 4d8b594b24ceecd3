// The tray icon's events.
#include "tray_icon.h"

#include "ui/command_menu.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QWindow>

namespace ui {

TrayIcon::TrayIcon(MainWindow& window) : window_(window) {}

void TrayIcon::install() {
    if (tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (window_.programEnding()) {
                        return;
                    }
                    switch (reason) {
                    case QSystemTrayIcon::Trigger:
                        onTrayEvent(kTrayLeftRelease);
                        break;
                    case QSystemTrayIcon::DoubleClick:
                        // Over XEmbed a double-click comes as one Trigger and then this;
                        // it stands for the second release as well, so that a double-click
                        // leaves the window as it was (over StatusNotifierItem it comes as
                        // two Triggers).
                        onTrayEvent(kTrayLeftRelease);
                        onTrayEvent(kTrayDoubleClick);
                        break;
                    case QSystemTrayIcon::Context:
                        onTrayEvent(kTrayContext);
                        break;
                    default:
                        break;
                    }
                });
    }
    tray_->setIcon(window_.windowIcon());
    tray_->setToolTip(QString::fromStdString(texts::trayTip()));
    // Over X11 Qt shows the icon in whatever tray there is, also one that starts later, and
    // quietly waits while there is none. Elsewhere only a tray that is there now can be used, and
    // showing the icon without one makes Qt complain on the console; the game goes on without it.
    if (QGuiApplication::platformName() == QLatin1String("xcb") ||
        QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
    }
}

void TrayIcon::hide() {
    if (tray_ != nullptr) {
        tray_->hide();
    }
}

void TrayIcon::onTrayEvent(int code) {
    switch (code) {
    case kTrayLeftRelease:
        window_.setVisible(!window_.isVisible());
        if (window_.isVisible()) {
            if (window_.isMinimized()) {
                window_.showNormal();
            }
            if (!window_.keepOnTop() && window_.windowHandle() != nullptr) {
                // On top and off again at once: in front of every window, without staying there.
                window_.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
                window_.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, false);
            }
            window_.raise();
            window_.activateWindow();
        }
        break;
    case kTrayContext:
        window_.commandMenu().popUp();
        break;
    default:
        break;
    }
}

} // namespace ui
