// Tests of the step script reader, the clipboard line-end conversion and the step log format.
#include "replay/step_script.h"
#include "support/recording_view.h"

#include "engine/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using replay::parseStepScript;
using replay::StepLine;
using replay::toScriptLineEnds;

struct Expected {
    std::string text;
    int first;
    int second;
    friend bool operator==(const Expected&, const Expected&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Expected& e) {
        return os << "{\"" << e.text << "\", " << e.first << ", " << e.second << "}";
    }
};

std::vector<Expected> read(std::string_view text) {
    std::vector<Expected> out;
    for (const StepLine& line : parseStepScript(text)) {
        EXPECT_EQ(line.lineNumber, static_cast<int>(out.size()) + 1)
            << "lines are numbered 1, 2, ...";
        out.push_back({std::string(line.lineText), line.first, line.second});
    }
    return out;
}

// ---- cutting a script into lines -------------------------------------------------------------

// Guards the splitting rules: only CR LF separates lines, empty lines count, no empty last line.
TEST(StepScriptLines, CutAtCrLfOnly) {
    const struct {
        std::string text;
        std::vector<Expected> lines;
    } cases[] = {
        {"1,91\r\n91,11\r\n", {{"1,91", 1, 91}, {"91,11", 91, 11}}},
        {"1,91\r\n91,11", {{"1,91", 1, 91}, {"91,11", 91, 11}}},
        {"1,91\r\n\r\n91,11\r\n", {{"1,91", 1, 91}, {"", 0, 0}, {"91,11", 91, 11}}},
        {"\r\n1,91\r\n", {{"", 0, 0}, {"1,91", 1, 91}}},
        {"", {}},
        {"\r\n", {{"", 0, 0}}},
        {"\r\n\r\n", {{"", 0, 0}, {"", 0, 0}}},
        // A line feed alone stays inside its line; the second field stops reading at it.
        {"1,91\n91,11\n", {{"1,91\n91,11\n", 1, 91}}},
        // A lone CR is part of the line (and white space before a number).
        {"1,2\r\r\n\r3,4", {{"1,2\r", 1, 2}, {"\r3,4", 3, 4}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text), c.lines) << "script: " << c.text;
    }
}

// Guards the line count the whole-script reader makes room by: line ends packed as densely as
// they can be, over many 64-byte blocks, each make a line (and a sanitizer build sees any
// record written past the room made).
TEST(StepScriptLines, EveryLineOfALongRunOfEmptyLines) {
    for (const std::size_t count : {std::size_t{31}, std::size_t{32}, std::size_t{100000}}) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += "\r\n";
        }
        const auto lines = parseStepScript(text);
        ASSERT_EQ(lines.size(), count);
        const StepLine last = lines[count - 1];
        EXPECT_EQ(last.lineNumber, static_cast<int>(count));
        EXPECT_EQ(last.lineText, "");
    }
}

// ---- reading one line ------------------------------------------------------------------------

// Guards the field rules and the atof-like reading, full-width forms, huge values and broken
// UTF-8 (which must neither crash nor move a separator).
TEST(StepScriptFields, ReadAsAtofThenTruncate) {
    const struct {
        std::string line;
        int first;
        int second;
    } cases[] = {
        {"01,09", 1, 9},
        {"100,9", 100, 9},
        {"91", 91, 0},
        {"91,", 91, 0},
        {",91", 0, 91},
        {",", 0, 0},
        {"91,11,12", 91, 11},
        {"1.5,2.9", 1, 2},
        {"-0.7,+3", 0, 3},
        {"abc,12", 0, 12},
        {"12abc,3x4", 12, 3},
        {"-3,5", -3, 5},
        {"  12  ,\t 34 ", 12, 34},
        {".5e1,5.", 5, 5},
        {"1e2,1E+1", 100, 10},
        {"1e,2e+", 1, 2},   // an exponent needs a digit
        {"- 5,+-5", 0, 0},  // sign must touch the digits; one sign only
        {"0x10,inf", 0, 0}, // only decimal numbers are read
        {"nan,infinity", 0, 0},
        // Full-width digits, signs, point and exponent read as ASCII; U+3000 as a space.
        {"１２,３４", 12, 34},
        {"　１２　,　－３４", 12, -34},
        {"１．９ｅ１,＋５", 19, 5},
        // The full-width comma is no separator: one field, which stops at it.
        {"１２，３４", 12, 0},
        {"12，34,56", 12, 56},
        // Other non-ASCII characters stop a number and are never split.
        {"12中,中12", 12, 0},
        {"１２a３", 12, 0},
        // Values of magnitude 2^31 or more, and non-finite ones, are out of range: they read
        // as 0 (not wrapped), so the driver's range prompt shows the line.
        {"2147483647,-2147483647", 2147483647, -2147483647},
        {"2147483648,5", 0, 5},
        {"-2147483648,5", 0, 5},
        {"4294967297,5", 0, 5},
        {"2147483647.4,2147483647.9999999999", 2147483647, 0}, // the second rounds to 2^31
        {"1e10,99999999999999999999999999999", 0, 0},
        {"1e400,-1e400", 0, 0},
        {"1e-400,1e99999999999999999999", 0, 0},
        {std::string(5000, '0') + "7," + std::string(400, '9'), 7, 0},
        // Broken UTF-8: stray and truncated sequences stop a number but split nothing.
        {"\xEF,5", 0, 5},
        {"5\xEF\xBC,\x91"
         "7",
         5, 0},
        {"\xEF\xBC\x91\xBC,\xC0\xB1", 1, 0}, // overlong '1' is not a digit
        {"\xE3\x80\x80\xEF\xBC\x93,\xFF"
         "7",
         3, 0},
        {"\x80\x80", 0, 0},
        {"7\xE3\x80", 7, 0},
    };
    for (const auto& c : cases) {
        const auto lines = parseStepScript(c.line);
        ASSERT_EQ(lines.size(), 1u) << "line: " << c.line;
        EXPECT_EQ(lines[0].lineText, c.line);
        EXPECT_EQ(lines[0].first, c.first) << "line: " << c.line;
        EXPECT_EQ(lines[0].second, c.second) << "line: " << c.line;
    }
}

// Guards against a separator found inside, or lost to, broken multi-byte sequences: whatever
// the bytes, the lines are exactly the CR LF-separated pieces of the text.
TEST(StepScriptLines, AnyBytesSplitOnlyAtCrLf) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const char alphabet[] = {'\r', '\n',   ',',    '1',    '9',    ' ',    '.',    '-',
                             'e',  '\xEF', '\xBC', '\xBD', '\x91', '\xE3', '\x80', '\xFF'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& ch : text) {
            ch = alphabet[random() % sizeof alphabet];
        }
        std::string joined;
        for (const StepLine& line : parseStepScript(text)) {
            joined += line.lineText;
            joined += "\r\n";
        }
        std::string expected = text;
        if (!expected.empty() && !expected.ends_with("\r\n")) {
            expected += "\r\n";
        }
        ASSERT_EQ(joined, expected) << "round " << round;
    }
}

// Guards the lazy reader against drifting from the whole-script one: line by line the same
// numbers, texts and numbering, whether it reads the text in place or pulls it in pieces cut
// anywhere (also inside a CR LF or a byte-order mark); and a clipboard's text reads as the
// script that scriptFromClipboard makes of it. The texts mix short lines with long ones.
TEST(StepReader, GivesTheLinesOfTheWholeScriptReader) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const char alphabet[] = {'\r', '\n', '\r', '\n',   ',',    '1',    '9',    '0',    ' ',
                             '.',  '-',  'e',  '\xEF', '\xBC', '\x91', '\xE3', '\x80', '\xFF'};
    const auto same = [](replay::StepReader reader, const std::string& script) {
        const auto whole = parseStepScript(script);
        std::size_t i = 0;
        for (StepLine line; reader.next(line); ++i) {
            if (i >= whole.size()) {
                ADD_FAILURE() << "more lines than the whole script has";
                return;
            }
            const StepLine expected = whole[i];
            EXPECT_EQ(line.lineNumber, expected.lineNumber);
            EXPECT_EQ(line.lineText, expected.lineText);
            EXPECT_EQ(line.first, expected.first) << line.lineText;
            EXPECT_EQ(line.second, expected.second) << line.lineText;
        }
        EXPECT_EQ(i, whole.size());
    };
    // Pieces of 1 to `most` bytes.
    const auto inPieces = [&random](const std::string& text, std::size_t most) {
        return [text, most, at = std::size_t{0}, &random](std::string& out) mutable {
            if (at >= text.size()) {
                return false;
            }
            const std::size_t n = std::min<std::size_t>(1 + random() % most, text.size() - at);
            out.append(text, at, n);
            at += n;
            return true;
        };
    };
    using replay::ScriptForm;
    using replay::StepReader;
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % (round % 10 == 0 ? 300 : 40), ' ');
        for (char& ch : text) {
            ch = alphabet[random() % sizeof alphabet];
        }
        if (round % 4 == 0) {
            text.insert(0, "\xEF\xBB\xBF");
        }
        const std::string clipboard = replay::scriptFromClipboard(text);
        same(StepReader(text, ScriptForm::Script), text);
        same(StepReader(text, ScriptForm::Clipboard), clipboard);
        for (const std::size_t most : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
            same(StepReader(inPieces(text, most), ScriptForm::Script), text);
            same(StepReader(inPieces(text, most), ScriptForm::Clipboard), clipboard);
        }
        if (HasFailure()) {
            FAIL() << "text: " << ::testing::PrintToString(text);
        }
    }
}

// Guards the whole-script reader's quick path for plain lines ("12,34") against the line reader:
// scripts of many lines, mostly plain with numbers of 0 to 10 digits, mixed with lines that only
// look plain (a sign, a space, a third field, a point, a full-width digit, a lone CR or LF), long
// lines across the 64-byte blocks it searches, lines of one number, and ends with or without
// CR LF.
TEST(StepScript, PlainLinesReadAsTheLineReaderReadsThem) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto digits = [&random] {
        std::string out(random() % 11, '0');
        for (char& ch : out) {
            ch = static_cast<char>('0' + random() % 10);
        }
        return out;
    };
    const char* const oddities[] = {"-", "+", " ", ",3", ".5", "\xEF\xBC\x91", "\r", "\n", "e2"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t size = random() % (round % 30 == 0 ? 20000 : 2000);
        while (text.size() < size) {
            const auto kind = random() % 20;
            std::string line = digits() + "," + digits();
            if (kind == 0) {
                line.clear();
            } else if (kind == 1) {
                line = digits() + digits() + digits() + digits() + digits() + digits() + digits();
            } else if (kind == 2) {
                line = digits();
            }
            if (kind >= 2 && kind < 6) {
                line.insert(random() % (line.size() + 1), oddities[random() % std::size(oddities)]);
            }
            text += line + "\r\n";
        }
        if (random() % 2 == 0 && text.ends_with("\r\n")) {
            text.resize(text.size() - random() % 3); // no line end, or a lone CR at the end
        }
        // In a buffer of its exact size, so that a sanitizer build sees any read past its end.
        const std::vector<char> exact(text.begin(), text.end());
        const auto whole = parseStepScript(std::string_view(exact.data(), exact.size()));
        replay::StepReader reader(text);
        std::size_t i = 0;
        for (StepLine line; reader.next(line); ++i) {
            ASSERT_LT(i, whole.size()) << "text: " << ::testing::PrintToString(text);
            const StepLine got = whole[i];
            ASSERT_EQ(got.lineNumber, line.lineNumber);
            ASSERT_EQ(got.lineText, line.lineText);
            ASSERT_EQ(got.first, line.first) << ::testing::PrintToString(line.lineText);
            ASSERT_EQ(got.second, line.second) << ::testing::PrintToString(line.lineText);
        }
        ASSERT_EQ(i, whole.size()) << "text: " << ::testing::PrintToString(text);
    }
}

// Guards the quick path for plain ASCII numbers against the full reader's answers: whatever the
// mix of digits, points, signs, exponents and spaces, a field reads as strtod reads it in the
// "C" locale, truncated, and 0 when out of range.
TEST(StepScriptFields, PlainFieldsReadAsStrtod) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const char alphabet[] = {'0', '1', '2', '5', '9', '9', '.', '-', '+', 'e', ' ', '\t', '#'};
    for (int round = 0; round < 20000; ++round) {
        std::string field(1 + random() % 16, ' ');
        for (char& ch : field) {
            ch = alphabet[random() % sizeof alphabet];
        }
        const double value = std::strtod(field.c_str(), nullptr);
        const int expected = std::isfinite(value) && std::fabs(value) < 2147483648.0
                                 ? static_cast<int>(std::trunc(value))
                                 : 0;
        const auto lines = parseStepScript(field);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].first, expected) << "field: \"" << field << "\"";
    }
}

// Guards the quick pass over a long run of digits: it must stop exactly where the digits stop,
// whatever the run's length, so that a fraction or an exponent after it still counts.
TEST(StepScriptFields, LongDigitRunsEndWhereTheirDigitsEnd) {
    for (std::size_t n = 1; n <= 80; ++n) {
        const std::string digits(n, '0');
        for (const std::string& field :
             {"1" + digits + "e-" + std::to_string(n), "7." + std::string(n, '9') + "e1",
              "1" + digits + "9.5e-" + std::to_string(n + 1), "3" + digits + "x,1"}) {
            const double value = std::strtod(field.c_str(), nullptr);
            const int expected =
                std::fabs(value) < 2147483648.0 ? static_cast<int>(std::trunc(value)) : 0;
            const auto lines = parseStepScript(field);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, expected) << "field: \"" << field << "\"";
        }
    }
}

// ---- the process locale ----------------------------------------------------------------------

// Puts the process in a decimal-comma locale (generating de_DE.UTF-8 in a private folder when
// the system has none) and back to "C" afterwards.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (trySet()) {
            return;
        }
        char pattern[] = "/tmp/quorvane-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            GTEST_SKIP() << "cannot make a folder for a generated locale";
        }
        folder_ = pattern;
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            GTEST_SKIP() << "no decimal-comma locale installed and localedef could not make one";
        }
        setenv("LOCPATH", folder_.c_str(), 1);
        if (!trySet()) {
            GTEST_SKIP() << "the generated de_DE.UTF-8 locale could not be set";
        }
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }

private:
    static bool trySet() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                return true;
            }
        }
        return false;
    }
    std::string folder_;
};

// Guards against reading numbers through the process locale: a Qt program takes it from the
// environment, and under a decimal-comma locale strtod would stop at the point.
TEST_F(DecimalCommaLocale, PointStaysTheDecimalPoint) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    ASSERT_STREQ(buffer, "1,5") << "the locale in effect does not use a decimal comma";
    ASSERT_EQ(std::strtod("1.5e1", nullptr), 1.0) << "strtod itself is expected to stop at '.'";

    EXPECT_EQ(read("1.5e1,2.75e2\r\n１．５ｅ１,0.9"),
              (std::vector<Expected>{{"1.5e1,2.75e2", 15, 275}, {"１．５ｅ１,0.9", 15, 0}}));
}

// ---- the clipboard's line ends ---------------------------------------------------------------

// Guards the conversion at the clipboard's border: lone LFs become CR LF, nothing else changes.
TEST(ScriptLineEnds, LoneLineFeedsBecomeCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"1,91\n91,11\n", "1,91\r\n91,11\r\n"},
        {"1,91\n91,11", "1,91\r\n91,11"},
        {"\n\n", "\r\n\r\n"},
        {"1,91\r\n91,11\n", "1,91\r\n91,11\r\n"},
        {"\r\n\n", "\r\n\r\n"},
        {"a\rb\r", "a\rb\r"},
        {"a\r\r\n", "a\r\r\n"},
        {"中\n", "中\r\n"},
    };
    for (const auto& [text, converted] : cases) {
        EXPECT_EQ(toScriptLineEnds(text), converted) << "text: " << text;
    }
}

// Guards the byte-order mark an editor may leave in front of a copied script: dropped at the
// border, so the first line reads as written; one further inside the text is left alone.
TEST(ScriptLineEnds, ClipboardDropsALeadingByteOrderMark) {
    EXPECT_EQ(replay::scriptFromClipboard("\xEF\xBB\xBF"
                                          "1,91\n91,11"),
              "1,91\r\n91,11");
    EXPECT_EQ(replay::scriptFromClipboard("1,91\n\xEF\xBB\xBF"), "1,91\r\n\xEF\xBB\xBF");
    EXPECT_EQ(replay::scriptFromClipboard(""), "");
}

// ---- the step log as a script ----------------------------------------------------------------

// Guards the shared format: a game's log, copied whole (as the box holds it, or with LF line
// ends as a Linux clipboard gives it), reads back into its swaps in the order picked.
TEST(StepLogAsScript, CopiedLogParsesBackIntoItsSwaps) {
    testing_support::RecordingView view;
    testing_support::FakeClock clock;
    engine::Game game(view, clock);
    const int designations[] = {
        1,   91,     // 92 goes
        91,  11,     // 2 goes
        12,  23,     // illegal pair: not logged
        5,   5,  15, // the second 5 is refused, so 5 pairs with 15
        100, 98,     // 98 goes
        91,  11,     // the result tile 2 is gone: logged all the same
    };
    for (const int n : designations) {
        engine::pickTile(game, *game.board.findTile(n));
    }
    const std::vector<Expected> swaps = {{"01,91", 1, 91},
                                         {"91,11", 91, 11},
                                         {"05,15", 5, 15},
                                         {"100,98", 100, 98},
                                         {"91,11", 91, 11}};
    ASSERT_EQ(read(view.stepLog), swaps) << view.stepLog;

    std::string withLineFeeds;
    for (const char c : view.stepLog) {
        if (c != '\r') {
            withLineFeeds += c;
        }
    }
    EXPECT_EQ(read(toScriptLineEnds(withLineFeeds)), swaps);
}

} // namespace
