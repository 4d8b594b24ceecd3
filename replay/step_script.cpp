// The step script reader: lines at CR LF, fields at the comma, numbers read as C's atof reads them.
#include "step_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace replay {

namespace {

// In UTF-8 every byte below 0x80 is a character of its own and never part of a multi-byte one,
// also in broken text (a stray or truncated sequence never swallows an ASCII byte). So searching
// the bytes for CR LF and for the comma is the same as scanning the text character by character,
// and invalid bytes can neither hide a separator nor make one.
// What the number reader sees at position i: ASCII as it is, the full-width forms U+FF01..U+FF5E
// as their ASCII counterparts, the ideographic space U+3000 as a space, and -1 for every other
// character (other non-ASCII, broken sequences), which cannot continue a number. `length` is
// the number of bytes the character takes.
inline int readerCharAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    length = 1;
    if (b < 0x80) {
        return b;
    }
    if (i + 2 >= s.size()) {
        return -1;
    }
    const unsigned char b2 = byte(i + 1);
    const unsigned char b3 = byte(i + 2);
    length = 3;
    if (b == 0xEF && b2 == 0xBC && b3 >= 0x81 && b3 <= 0xBF) {
        return b3 - 0x60; // U+FF01..U+FF3F -> '!'..'_'
    }
    if (b == 0xEF && b2 == 0xBD && b3 >= 0x80 && b3 <= 0x9E) {
        return b3 - 0x20; // U+FF40..U+FF5E -> '`'..'~'
    }
    if (b == 0xE3 && b2 == 0x80 && b3 == 0x80) {
        return ' '; // U+3000
    }
    length = 1;
    return -1;
}

bool isCSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// Reads a field as atof reads it in the "C" locale (white space, sign, digits, an optional
// fraction and exponent; reading stops at the first character that cannot continue the number,
// and no number reads as 0), then truncates toward zero. Only decimal numbers are read: "inf",
// "nan" and "0x..." hold no number here and read as 0.
//
// Values that are not finite or whose magnitude is 2^31 or more are treated as out of range
// and read as 0 rather than wrapped to their low 32 bits: a wrapped value would turn a line
// like "4294967297,5" into the valid step (1, 5), whereas 0 sends the line to the driver's range
// prompt, which shows the player the line as written.
//
// Short plain numbers are taken as integers directly. Others are copied, in ASCII, into
// `scratch` (reused from field to field) and converted by std::from_chars, which rounds
// correctly as atof does and ignores the process locale, so "1.5" is 1.5 under a decimal-comma
// locale too.
std::int32_t readNumberInFull(std::string_view field, std::string& scratch);

// The common field, plain ASCII like "  91" or "1.5", read in one pass over its bytes; anything
// else (a non-ASCII character before the number ends, an exponent, many digits) goes to the
// full reader, which gives the same answer for these too.
[[gnu::always_inline]] inline std::int32_t readNumber(std::string_view field,
                                                      std::string& scratch) {
    const auto* p = reinterpret_cast<const unsigned char*>(field.data());
    const auto* const end = p + field.size();
    const auto digit = [](unsigned char c) { return static_cast<unsigned>(c - '0') <= 9u; };
    while (p != end && (*p == ' ' || static_cast<unsigned>(*p - '\t') <= 4u)) {
        ++p; // white space as isspace knows it in the "C" locale
    }
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const auto* const digits = p;
    const auto* const lastDigit = end - p > 9 ? p + 9 : end;
    std::int32_t whole = 0;
    while (p != lastDigit && digit(*p)) {
        whole = whole * 10 + (*p - '0');
        ++p;
    }
    bool anyDigit = p != digits;
    if (p != end && *p == '.') {
        const auto* const fraction = ++p;
        const auto* const lastFraction = end - p > 6 ? p + 6 : end;
        while (p != lastFraction && digit(*p)) {
            ++p;
        }
        anyDigit = anyDigit || p != fraction;
    }
    if (p != end && (digit(*p) || *p >= 0x80 || ((*p == 'e' || *p == 'E') && anyDigit))) {
        return readNumberInFull(field, scratch);
    }
    // At most 9 digits before the point and 6 after it: see the common case below.
    return negative ? -whole : whole;
}

// How many ASCII digits stand in a row from position i on: a long number's digits are passed
// over sixteen at a time.
std::size_t asciiDigitsFrom(std::string_view s, std::size_t i) {
    const std::size_t start = i;
#ifdef __SSE2__
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    for (; s.size() - i >= 16; i += 16) {
        const __m128i v =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i)), zero);
        // A digit is a byte of at most 9 above '0', taken as unsigned.
        const int digits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, nine), v));
        if (digits != 0xFFFF) {
            return i - start +
                   static_cast<std::size_t>(__builtin_ctz(~static_cast<unsigned>(digits)));
        }
    }
#endif
    while (i < s.size() && isDigit(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return i - start;
}

// A digit count grown by n; it only has to tell few digits from many, so it stops growing far
// below the int's limit, however long the number.
int addCapped(int count, std::size_t n) {
    constexpr std::size_t kMany = std::size_t{1} << 30;
    return static_cast<int>(std::min(static_cast<std::size_t>(count) + n, kMany));
}

std::int32_t readNumberInFull(std::string_view field, std::string& scratch) {
    std::size_t length = 0;
    const auto at = [&](std::size_t k) {
        return k < field.size() ? readerCharAt(field, k, length) : (length = 0, -1);
    };
    std::size_t i = 0;
    int c = at(i);
    while (isCSpace(c)) {
        i += length;
        c = at(i);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        i += length;
        c = at(i);
    }
    const std::size_t numberStart = i;
    // The whole part as an integer while it has at most 9 significant digits (below 2^31).
    std::int32_t whole = 0;
    int wholeDigits = 0;
    bool anyDigit = false;
    while (isDigit(c)) {
        anyDigit = true;
        if ((wholeDigits > 0 || c != '0') && ++wholeDigits <= 9) {
            whole = whole * 10 + (c - '0');
        }
        i += length;
        if (wholeDigits > 9) {
            // Past nine digits only their count matters: ASCII ones are passed over quickly.
            const std::size_t run = asciiDigitsFrom(field, i);
            i += run;
            wholeDigits = addCapped(wholeDigits, run);
        }
        c = at(i);
    }
    int fractionDigits = 0;
    if (c == '.') {
        i += length;
        c = at(i);
        while (isDigit(c)) {
            anyDigit = true;
            i += length;
            const std::size_t run = asciiDigitsFrom(field, i);
            i += run;
            fractionDigits = addCapped(fractionDigits, run + 1);
            c = at(i);
        }
    }
    if (!anyDigit) {
        return 0;
    }
    bool exponent = false;
    if (c == 'e' || c == 'E') {
        // The exponent counts only when at least one digit follows its optional sign.
        std::size_t j = i + length;
        int e = at(j);
        if (e == '+' || e == '-') {
            j += length;
            e = at(j);
        }
        if (isDigit(e)) {
            exponent = true;
            while (isDigit(e)) {
                j += length;
                e = at(j);
            }
            i = j;
        }
    }

    // The common case needs no floating point: below 2^31 a double's spacing is under 2.4e-7,
    // so a fraction of at most 6 digits can never round the value up to the next integer, and
    // truncation leaves the whole part as read.
    if (!exponent && wholeDigits <= 9 && fractionDigits <= 6) {
        return negative ? -whole : whole;
    }

    // Without an exponent, more than ten significant digits before the point make 10^10 or
    // more: out of range, whatever follows.
    if (!exponent && wholeDigits > 10) {
        return 0;
    }
    // Plain ASCII is read where it stands; full-width forms are copied as ASCII first.
    std::string_view number = field.substr(numberStart, i - numberStart);
    if (!std::all_of(number.begin(), number.end(), [](char ch) { return (ch & 0x80) == 0; })) {
        scratch.clear();
        for (std::size_t k = numberStart; k < i; k += length) {
            scratch.push_back(static_cast<char>(at(k)));
        }
        number = scratch;
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Overflow reads as out of range (0) by the rule above; underflow truncates to 0 anyway.
    if (result.ec != std::errc{} || !std::isfinite(value) || std::fabs(value) >= 2147483648.0) {
        return 0;
    }
    const auto truncated = static_cast<std::int32_t>(std::trunc(value));
    return negative ? -truncated : truncated;
}

// The first `c` in [p, end), or end. Lines and fields are mostly a few bytes long, for which a
// plain loop beats a call to memchr; memchr takes over for the rest of a long one.
inline const char* findByte(const char* p, const char* end, char c) {
#ifdef __SSE2__
    if (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        const void* found = std::memchr(p + 16, c, static_cast<std::size_t>(end - p - 16));
        return found != nullptr ? static_cast<const char*>(found) : end;
    }
#else
    if (end - p >= 16) {
        const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return found != nullptr ? static_cast<const char*>(found) : end;
    }
#endif
    for (; p != end; ++p) {
        if (*p == c) {
            return p;
        }
    }
    return end;
}

// The two numbers of the line [begin, lineEnd), its line end excluded. Fields by the same rules
// as lines: a missing piece reads as the empty text, and pieces after the second are ignored.
[[gnu::always_inline]] inline void readFields(const char* begin, const char* lineEnd,
                                              std::string& scratch, std::int32_t& first,
                                              std::int32_t& second) {
    const char* const comma = findByte(begin, lineEnd, ',');
    first = readNumber(std::string_view(begin, static_cast<std::size_t>(comma - begin)), scratch);
    std::string_view secondField;
    if (comma != lineEnd) {
        const char* const secondEnd = findByte(comma + 1, lineEnd, ',');
        secondField = std::string_view(comma + 1, static_cast<std::size_t>(secondEnd - comma - 1));
    }
    second = readNumber(secondField, scratch);
}

// One line of a script, read from `position` on, which moves past its line end. False when
// there is no line left.
[[gnu::always_inline]] inline bool readLine(std::string_view script, std::size_t& position,
                                            ScriptForm form, std::string& scratch,
                                            std::string_view& lineText, std::int32_t& first,
                                            std::int32_t& second) {
    // A piece between two separators counts even when empty, and so does the piece before a
    // leading separator; the piece after the last separator only when it is not empty; an empty
    // text has no pieces.
    if (position >= script.size()) {
        return false;
    }
    const char* const begin = script.data() + position;
    const char* const end = script.data() + script.size();
    const char* lineEnd = end;
    const char* next = end;
    for (const char* from = begin; from != end;) {
        const char* const lf = findByte(from, end, '\n');
        if (lf == end) {
            break;
        }
        const bool crBefore = lf != begin && lf[-1] == '\r';
        if (crBefore || form == ScriptForm::Clipboard) {
            lineEnd = crBefore ? lf - 1 : lf;
            next = lf + 1;
            break;
        }
        from = lf + 1; // a lone LF stays inside the line
    }
    position = static_cast<std::size_t>(next - script.data());
    lineText = std::string_view(begin, static_cast<std::size_t>(lineEnd - begin));
    readFields(begin, lineEnd, scratch, first, second);
    return true;
}

// Where the line that starts at `start` ends: the LF of its line end, searched for from `from`
// on; npos when the text holds no line end after `start`.
std::size_t lineEndFrom(std::string_view text, std::size_t start, std::size_t from,
                        ScriptForm form) {
    const char* const end = text.data() + text.size();
    for (const char* p = text.data() + from; p != end;) {
        const char* const lf = findByte(p, end, '\n');
        if (lf == end) {
            break;
        }
        const auto at = static_cast<std::size_t>(lf - text.data());
        if (form == ScriptForm::Clipboard || (at > start && lf[-1] == '\r')) {
            return at;
        }
        p = lf + 1;
    }
    return std::string_view::npos;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

StepReader::StepReader(std::string_view text, ScriptForm form)
    : text_(text), form_(form), started_(true) {
    if (form_ == ScriptForm::Clipboard && text_.starts_with(kByteOrderMark)) {
        position_ = kByteOrderMark.size();
    }
}

StepReader::StepReader(TextPieces pieces, ScriptForm form)
    : form_(form), pieces_(std::move(pieces)) {}

bool StepReader::pull() {
    if (!pieces_) {
        return false;
    }
    // What the lines before have used is let go, once it is the larger part of the buffer.
    if (position_ > 0 && position_ >= buffer_.size() / 2) {
        buffer_.erase(0, position_);
        scanned_ -= position_;
        position_ = 0;
    }
    if (!pieces_(buffer_)) {
        pieces_ = nullptr;
    }
    text_ = buffer_;
    return true;
}

void StepReader::pullLine() {
    if (!started_) {
        started_ = true;
        while (buffer_.size() < kByteOrderMark.size() && pull()) {
        }
        if (form_ == ScriptForm::Clipboard && text_.starts_with(kByteOrderMark)) {
            position_ = scanned_ = kByteOrderMark.size();
        }
    }
    scanned_ = std::max(scanned_, position_);
    while (pieces_) {
        if (lineEndFrom(text_, position_, scanned_, form_) != std::string_view::npos) {
            return;
        }
        // A CR at the end may pair with an LF at the start of the next piece.
        scanned_ = text_.size() > position_ ? text_.size() - 1 : position_;
        pull();
    }
}

bool StepReader::next(StepLine& line) {
    if (!started_ || pieces_) {
        pullLine();
    }
    std::string_view text;
    std::int32_t first = 0;
    std::int32_t second = 0;
    if (!readLine(text_, position_, form_, scratch_, text, first, second)) {
        return false;
    }
    line = {++number_, text, first, second};
    return true;
}

std::vector<StepLine> parseStepScript(std::string_view text) {
    std::vector<StepLine> lines;
    // Every line but the last ends in a line feed: room for them all at once.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    StepReader reader(text);
    for (StepLine line; reader.next(line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string toScriptLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    char previous = 0;
    for (const char c : text) {
        if (c == '\n' && previous != '\r') {
            out.push_back('\r');
        }
        out.push_back(c);
        previous = c;
    }
    return out;
}

std::string scriptFromClipboard(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return toScriptLineEnds(text);
}

} // namespace replay
