// The step box.
#include "step_box.h"

#include "ui/ui_texts.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace ui {

namespace {
// The box's place in the form; the window's set-up moves it to the grid's right and makes it as
// high as the window, keeping this width.
constexpr QRect kFormGeometry(472, 0, 64, 360);
} // namespace

StepBox::StepBox(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("编辑框步骤"));
    setAccessibleName(texts::translated(texts::kStepBoxName));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setGeometry(kFormGeometry);
    clearLog();
}

void StepBox::clearLog() {
    clear();
    QTextCursor cursor(document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
}

void StepBox::appendLine(const QString& line) {
    // Each step is one paragraph: the line's CR LF is the paragraph break, so no empty line
    // appears between steps and copied text has one line end per step.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
    cursor.insertText(line);
    cursor.insertBlock(centred);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void StepBox::appendLines(const QStringList& lines) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.beginEditBlock();
    cursor.mergeBlockFormat(centred);
    for (const QString& line : lines) {
        cursor.insertText(line);
        cursor.insertBlock(centred);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void StepBox::removeLastLine() {
    // The document ends in the empty paragraph that the next line goes into; the last line is
    // the paragraph before it.
    if (document()->blockCount() < 2) {
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousBlock);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QString StepBox::logText() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void StepBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_B && held == Qt::ControlModifier) {
        emit clipboardReplayRequested();
    }
    QTextEdit::keyPressEvent(event);
}

} // namespace ui
