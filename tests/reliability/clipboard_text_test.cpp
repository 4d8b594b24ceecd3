// The clipboard's text turned into UTF-8: whole pairs kept, each lone surrogate a '?', whatever
// the Qt version does with it.
#include "ui/clipboard_text.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that ui::clipboardUtf8 and ui::appendClipboardUtf8 keep valid surrogate pairs and turn
// each lone surrogate into one '?'. Inputs are built unit by unit with utf16, which appends each
// char16_t as its own QChar, so broken sequences can be made.
QString utf16(std::initializer_list<char16_t> units) {
    QString out;
    for (const char16_t u : units) {
        out += QChar(u);
    }
    return out;
}

struct Case {
    const char* name;
    QString text;
    std::string utf8;
};

TEST(ClipboardUtf8, KeepsPairsAndMarksEachLoneSurrogate) {
    // In the two-highs case, the first high is lone and gives '?', while the second pairs with the
    // low and gives its four bytes.
    const Case cases[] = {
        {"ascii", QStringLiteral("1,91\r\n91,11"), "1,91\r\n91,11"},
        {"wide and full-width", QStringLiteral("中，１２"), "中，１２"},
        {"pair", utf16({u'a', 0xD83D, 0xDE00, u'b'}),
         "a\xF0\x9F\x98\x80"
         "b"},
        {"lone high before text", utf16({0xD800, u'5', u',', u'6'}), "?5,6"},
        {"lone high at the end", utf16({u'1', 0xDBFF}), "1?"},
        {"lone low at the start", utf16({0xDC00, u'1'}), "?1"},
        {"reversed pair", utf16({0xDE00, 0xD83D}), "??"},
        {"two highs, then a low", utf16({0xD83D, 0xD83D, 0xDE00}), "?\xF0\x9F\x98\x80"},
        {"only a lone low", utf16({0xDFFF}), "?"},
        {"the reliability test's text",
         QStringLiteral("1,91\n") + QChar(0xD800) + QStringLiteral("5,6\n") + QChar(0xDC00),
         "1,91\n?5,6\n?"},
        {"empty", QString(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::clipboardUtf8(c.text), c.utf8) << c.name;
    }
}

TEST(ClipboardUtf8, AppendsPieceAfterPiece) {
    const QString text = utf16({u'1', u',', 0xD800, u'9', u'1'});
    std::string out = "x";
    // The first slice ends on the lone high 0xD800, so it must give '?' at once rather than wait
    // for a low unit from the next call; the leading 'x' stays.
    ui::appendClipboardUtf8(QStringView(text).first(3), out);
    ui::appendClipboardUtf8(QStringView(text).sliced(3), out);
    EXPECT_EQ(out, "x1,?91");
    // The source text is never changed by the replacement.
    EXPECT_EQ(text.at(2).unicode(), 0xD800);
}

} // namespace
