// The program: the platform choice, the application object, the main window's set-up, and the
// event loop.
#include "ui/language.h"
#include "ui/main_window.h"
#include "ui/platform_choice.h"

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // The choice goes to Qt as its own "-platform" argument rather than through the environment,
    // so programs the game starts (the web browser) make their own choice.
    std::string platform = ui::choosePlatform(
        [](const char* name) { return static_cast<const char*>(std::getenv(name)); },
        {argv, static_cast<std::size_t>(argc)});
    std::string platformFlag = "-platform";
    std::vector<char*> arguments(argv, argv + argc);
    if (!platform.empty()) {
        arguments.push_back(platformFlag.data());
        arguments.push_back(platform.data());
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    QApplication app(count, arguments.data());
    QCoreApplication::setOrganizationName(QStringLiteral("Talbrisk"));
    QCoreApplication::setApplicationName(QStringLiteral("小游戏"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.talbrisk.Quorvane"));
    // The program ends when the main window closes, and only then: a closed message box or the
    // window hidden in the tray must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop's language, before any text is made.
    ui::applyDesktopLanguage();

    ui::SteadyClock clock;
    ui::ThreadSleeper sleeper;
    ui::MainWindow window(clock, sleeper);
    window.start();
    return QApplication::exec();
}
