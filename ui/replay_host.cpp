// The replay's panel, clipboard and prompts.
#include "replay_host.h"

#include "ui/clipboard_text.h"
#include "ui/main_window.h"
#include "ui/toolkit.h"
#include "ui/ui_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMessageBox>

#include <algorithm>

namespace ui {

ReplayHost::ReplayHost(MainWindow& window, Sleeper& sleeper) : window_(window), sleeper_(sleeper) {}

void ReplayHost::showInfo(const std::string& text) {
    messageBox(QString::fromStdString(text), Buttons::Ok);
}

bool ReplayHost::askYesNo(const std::string& text) {
    return messageBox(QString::fromStdString(text), Buttons::YesNo) == Answer::Yes;
}

void ReplayHost::sleepMs(int ms) {
    sleeper_.sleepMs(ms);
}

void ReplayHost::pumpEvents() {
    ui::pumpEvents();
}

bool ReplayHost::programEnding() {
    return window_.programEnding();
}

std::string ReplayHost::clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard != nullptr ? clipboard->text() : QString();
    return clipboardUtf8(text); // the driver converts the line ends
}

replay::TextPieces ReplayHost::clipboardPieces() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Converted a piece at a time as the replay reads on, so that a huge clipboard's replay
    // starts at once; a piece never ends between the two halves of a surrogate pair.
    static constexpr qsizetype kPieceChars = qsizetype{1} << 16;
    return [text = clipboard != nullptr ? clipboard->text() : QString(),
            at = qsizetype{0}](std::string& out) mutable {
        if (at >= text.size()) {
            return false;
        }
        qsizetype n = std::min<qsizetype>(text.size() - at, kPieceChars);
        if (at + n < text.size() && text.at(at + n - 1).isHighSurrogate()) {
            ++n;
        }
        appendClipboardUtf8(QStringView(text).sliced(at, n), out);
        at += n;
        return true;
    };
}

void ReplayHost::openPanel() {
    if (window_.programEnding()) {
        return;
    }
    // The replay's moves change the position: a hint's search for it is over.
    window_.advisor().cancel();
    if (panel_ != nullptr) {
        panel_->closeByProgram();
    }
    panel_ = new ReplayPanel(&window_);
    replay::ReplayDriver& driver = window_.driver();
    connect(panel_, &ReplayPanel::stopClicked, this,
            [&driver] { driver.setState(replay::ReplayState::Idle); });
    connect(panel_, &ReplayPanel::pauseClicked, this, [&driver](bool pause) {
        driver.setState(pause ? replay::ReplayState::Paused : replay::ReplayState::Running);
    });
    connect(panel_, &ReplayPanel::exitClicked, &window_, &MainWindow::exitProgram);
    panel_->placeBelow(window_.frameGeometry());
}

void ReplayHost::closePanel() {
    if (panel_ != nullptr) {
        panel_->closeByProgram();
        panel_ = nullptr;
    }
}

void ReplayHost::prepareFirstReplay() {
    // A box like the replay's prompt, laid out but never shown: the icon theme is searched for
    // its warning icon and the fonts that hold the texts' characters are loaded (the board
    // itself shows only digits), all of which Qt keeps for later boxes. The panel's captions
    // too, in the buttons' font.
    QMessageBox box(QMessageBox::Warning, QString(),
                    QString::fromStdString(
                        engine::texts::format(engine::texts::TextId::OutOfRange, {"1", "0"})),
                    QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.adjustSize();
    const QFontMetrics button(QApplication::font("QPushButton"));
    for (const char* caption :
         {texts::kPanelStop, texts::kPanelPause, texts::kPanelResume, texts::kPanelExit}) {
        button.horizontalAdvance(texts::translated(caption));
    }
}

} // namespace ui
