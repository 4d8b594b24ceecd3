#include "ui/clipboard_text.h"

#include <QByteArray>
#include <QChar>
#include <QLatin1Char>
#include <QString>

#include <cstddef>

namespace ui {

void appendClipboardUtf8(QStringView text, std::string& out) {
    QString mended; // a copy, made only when there is a lone surrogate to replace
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) {
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            ++i; // a whole pair
            continue;
        }
        if (mended.isNull()) {
            mended = text.toString();
        }
        mended[i] = QLatin1Char('?');
    }
    const QByteArray utf8 = mended.isNull() ? text.toUtf8() : mended.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace ui
