// The step box: the read-only, selectable log of the game's swaps, one centred line per step,
// where Ctrl+B asks for the clipboard's replay.
#pragma once

#include <QStringList>
#include <QTextEdit>

namespace ui {

class StepBox : public QTextEdit {
    Q_OBJECT
public:
    explicit StepBox(QWidget* parent);

    // Adds one step line at the end and scrolls it into view.
    void appendLine(const QString& line);
    // Adds many lines as one edit, laid out and scrolled once (a game brought back at start).
    void appendLines(const QStringList& lines);
    void clearLog();
    // Takes the last step line away (undo).
    void removeLastLine();
    // The log as the step format writes it: every line ended by CR LF.
    QString logText() const;

signals:
    // Ctrl+B alone (no Shift, no Alt): replay the clipboard's text. The box handles the key as
    // usual once the replay has ended.
    void clipboardReplayRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui
