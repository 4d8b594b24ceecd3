// The widget tests' application, settings location, time and box answerer.
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace uitest {

namespace {

// The application lives for the whole test program; its settings go to a private folder
// before anything creates a QSettings, so the tester's own settings are never touched.
class QtEnvironment : public ::testing::Environment {
public:
    // Every variable and settings path is set before the QApplication exists, so nothing reads the
    // tester's own locations; the offscreen platform is used only when none is chosen.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        settingsDir_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", settingsDir_->path().toUtf8());
        // The kept game and the records go to the same private folder.
        qputenv("XDG_STATE_HOME", (settingsDir_->path() + "/state").toUtf8());
        qputenv("XDG_DATA_HOME", (settingsDir_->path() + "/data").toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_->path());
        // Static, because QApplication keeps argc and argv, which must stay valid for its whole
        // lifetime.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // These names must match the ones setFirstStartFlag opens its store with.
        QCoreApplication::setOrganizationName(QStringLiteral("Talbrisk"));
        QCoreApplication::setApplicationName(QStringLiteral("小游戏"));
        // Closing each test's window must not signal the shared application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> settingsDir_;
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation; gtest takes ownership and runs SetUp before the first
// test.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void setFirstStartFlag(const std::optional<QString>& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Talbrisk", "小游戏");
    if (value) {
        settings.setValue("Quorvane/首次启动", *value);
    } else {
        settings.remove("Quorvane/首次启动");
    }
    // Synced at once, so a window created next reads the flag from the store.
    settings.sync();
}

BoxAnswerer::BoxAnswerer(Policy policy) : policy_(std::move(policy)) {
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
    // Polls every 2 ms of real time for newly opened boxes.
    timer_.start(2);
}

void BoxAnswerer::poll() {
    for (QWidget* w : ui::openMessageBoxes()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // The answered property stops a box still open on a later poll from being recorded or
        // clicked twice.
        if (box == nullptr || box->property("answered").toBool()) {
            continue;
        }
        box->setProperty("answered", true);
        const QString text = box->text();
        texts.append(text);
        if (onBox) {
            onBox(text);
        }
        const QString wanted = policy_ ? policy_(text) : QString();
        // Falls back on the default button; among buttons whose caption without '&' equals the
        // policy's text, the last one wins, and with neither the box stays open.
        QAbstractButton* button = box->defaultButton();
        for (QAbstractButton* b : box->buttons()) {
            if (!wanted.isEmpty() && b->text().remove('&') == wanted) {
                button = b;
            }
        }
        if (button != nullptr) {
            button->click();
        }
    }
}

void expectWonInNinetyNineReport(const QString& report) {
    EXPECT_TRUE(
        report.startsWith(QStringLiteral("总共走了 99 步，其中消掉方格的有 99 步，您总共消去了 100 "
                                         "个方格，台面还有 0 个方格。\n\n所用时间：")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\n您已消去全部方格，获得了最终的胜利！！！")))
        << report.toStdString();
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any pumping, so one already true returns at once.
    while (!condition()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Objects scheduled with deleteLater are deleted here, since processEvents alone does not
        // delete them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void clearKeptFiles() {
    for (const char* variable : {"XDG_STATE_HOME", "XDG_DATA_HOME"}) {
        QDir(qEnvironmentVariable(variable)).removeRecursively();
    }
}

void WindowTest::SetUp() {
    ui::setProgramEnding(false);
    setFirstStartFlag(QStringLiteral("假"));
    // Each test starts on a fresh board, whatever the test before it left kept.
    clearKeptFiles();
    // The fake time serves as both clock and sleeper.
    window = std::make_unique<ui::MainWindow>(time, time);
    // Connected before start so nothing is missed; the titles are cleared once the window shows,
    // leaving each test only its own.
    QObject::connect(window.get(), &QWidget::windowTitleChanged,
                     [this](const QString& t) { titles.append(t); });
    QObject::connect(&window->cues(), &ui::CuePlayer::cuePlayed,
                     [this](engine::SoundCue c) { cues.push_back(c); });
    window->start();
    ASSERT_TRUE(waitFor([this] { return window->isVisible(); }));
    titles.clear();
}

void WindowTest::TearDown() {
    window.reset();
    // Deletions the window scheduled while closing are flushed before the next test builds a new
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowTest::click(int n, Qt::MouseButton button) {
    ui::TileWidget* t = tile(n);
    ASSERT_NE(t, nullptr) << "tile " << n << " is gone";
    // (25, 25) is the middle of a 50-pixel tile.
    QTest::mouseClick(t, button, Qt::NoModifier, QPoint(25, 25));
}

void WindowTest::hover(int n) {
    ui::TileWidget* t = tile(n);
    ASSERT_NE(t, nullptr) << "tile " << n << " is gone";
    // Sent synchronously, so the hover is handled before hover returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), t->mapToGlobal(QPointF(20, 20)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(t, &move);
}

QImage WindowTest::grabWindow() const {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace uitest
