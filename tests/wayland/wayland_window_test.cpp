// The window layer on a Wayland-only session, natively on Wayland: what Wayland leaves to the
// compositor (placing windows, keep-on-top, boxes above, docking the replay panel, raising from
// the tray) is not done, and not a word about it reaches the console.
#include "ui_fixture.h"

#include "ui/replay_panel.h"
#include "ui/ui_texts.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>
#include <QWindow>

namespace {

using uitest::WindowTest;

// Every message Qt would print, from before the application exists to the end of the tests.
QStringList& printed() {
    static QStringList messages;
    return messages;
}

// A note of Qt on a state of the platform that the game cannot change, dropped by its exact text
// (a window's address aside): Qt 6.11 shows a pop-up menu without a grab, and says so, when the
// window it belongs to has had no input from the compositor, as here, where no input device
// ever reaches the window.
bool isPlatformNote(const QMessageLogContext& context, const QString& text) {
    static const QRegularExpression popupWithoutInput(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"(Failed to create grabbing popup\. Ensure popup  QWidgetWindow\(0x[0-9a-f]+, )"
            R"(name="QMenuClassWindow"\) has a transientParent set and that parent )"
            R"(window has received input\.)")));
    return QLatin1String(context.category) == QLatin1String("qt.qpa.wayland") &&
           popupWithoutInput.match(text).hasMatch();
}

void recordMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (isPlatformNote(context, text)) {
        return;
    }
    printed().append(QStringLiteral("%1: %2").arg(QString::fromUtf8(context.category), text));
}

[[maybe_unused]] const QtMessageHandler previousHandler = qInstallMessageHandler(recordMessage);

// Guards against Qt's complaints on Wayland: the tray without a tray host, stay-on-top flags,
// moves and activation requests a Wayland client cannot make.
TEST_F(WindowTest, WhatWaylandLeavesToTheCompositorIsSkippedSilently) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    ASSERT_TRUE(uitest::waitFor([this] { return window->windowHandle()->isExposed(); }));

    QAction* onTop = window->commandMenu().action(ui::texts::kMenuKeepOnTop);
    onTop->trigger();
    ASSERT_TRUE(uitest::waitFor([this] { return window->keepOnTop(); }));
    onTop->trigger();
    ASSERT_TRUE(uitest::waitFor([this] { return !window->keepOnTop(); }));

    // A box above all windows, answered by its default button.
    uitest::BoxAnswerer answerer;
    window->commandMenu().action(ui::texts::kMenuAbout)->trigger();
    ASSERT_TRUE(uitest::waitFor([&answerer] { return answerer.texts.size() == 1; }));

    // The replay panel docked below the main window.
    window->replayHost().openPanel();
    ui::ReplayPanel* panel = window->replayHost().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(uitest::waitFor([panel] { return panel->windowHandle()->isExposed(); }));
    window->replayHost().closePanel();

    // Hidden to the tray and shown again, brought to the front; a new game centres the window.
    window->tray().onTrayEvent(ui::kTrayLeftRelease);
    ASSERT_FALSE(window->isVisible());
    window->tray().onTrayEvent(ui::kTrayLeftRelease);
    ASSERT_TRUE(uitest::waitFor([this] { return window->windowHandle()->isExposed(); }));
    engine::newGame(window->game());
    ASSERT_TRUE(uitest::waitFor([this] { return window->isVisible(); }));

    window->tray().onTrayEvent(ui::kTrayContext);
    ASSERT_TRUE(uitest::waitFor([this] { return window->commandMenu().menu()->isVisible(); }));
    window->commandMenu().menu()->hide();
    uitest::waitFor([] { return false; }, 300); // what the compositor answers comes back
    EXPECT_TRUE(printed().isEmpty()) << printed().join(QLatin1Char('\n')).toStdString();
}

} // namespace
