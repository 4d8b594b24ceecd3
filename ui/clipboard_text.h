// The clipboard's text in UTF-8, the same on every Qt version.
#pragma once

#include <QStringView>

#include <string>

namespace ui {

// Appends `text` to `out` in UTF-8. A lone surrogate (one half of a pair without the other)
// becomes '?': Qt versions differ in what QString::toUtf8 makes of it (6.4 writes '?', later
// ones do otherwise), and a replay must read the same steps from the same clipboard everywhere.
void appendClipboardUtf8(QStringView text, std::string& out);

inline std::string clipboardUtf8(QStringView text) {
    std::string out;
    appendClipboardUtf8(text, out);
    return out;
}

} // namespace ui
