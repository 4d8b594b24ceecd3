// The step line format shared by the step log and replay scripts, and its reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace replay {

struct StepLine {
    int lineNumber = 0;        // 1-based, empty lines counted
    std::string_view lineText; // the line without its line end, a view into the script's text
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// What kind of text a script is.
enum class ScriptForm {
    Script,    // lines end at CR LF only: a lone LF or CR stays inside its line
    Clipboard, // a clipboard's text, read as scriptFromClipboard makes it a script: a leading
               // byte-order mark dropped, and a lone LF ending a line as CR LF does
};

// A text handed over in pieces as it is needed: each call appends the next piece to `out`, and
// answers false (appending nothing) once there is none left.
using TextPieces = std::function<bool(std::string& out)>;

// Reads a UTF-8 script one line at a time, as the lines are needed: reading a line costs the
// same whether the text holds one line or a million. Never fails: whatever cannot be read
// becomes 0.
class StepReader {
public:
    // The lines view the text, which must outlive them.
    explicit StepReader(std::string_view text, ScriptForm form = ScriptForm::Script);
    // Pulls the pieces only as far as the lines read need them. A line's text stays valid
    // until the next call of next().
    StepReader(TextPieces pieces, ScriptForm form);
    // The next line into `line`; false (and `line` untouched) after the last one.
    bool next(StepLine& line);

private:
    // Pulls pieces until the text from position_ on holds a whole line (or there are no more).
    void pullLine();
    bool pull();

    std::string_view text_; // the text, or what buffer_ holds of it
    ScriptForm form_;
    std::size_t position_ = 0;
    int number_ = 0;
    std::string scratch_; // for numbers that need the floating-point reader
    TextPieces pieces_;   // empty once they have all been pulled
    std::string buffer_;
    std::size_t scanned_ = 0; // buffer_ before this holds no line end after position_
    bool started_ = false;
};

// The lines of a whole script, in order: a list of StepLines held compactly (12 bytes a line,
// the text viewed rather than copied), since a script may hold millions of lines.
class StepLines {
public:
    std::size_t size() const { return wide_.empty() ? records_.size() : wide_.size(); }
    bool empty() const { return size() == 0; }
    StepLine operator[](std::size_t i) const {
        if (!wide_.empty()) {
            return wide_[i];
        }
        // A line runs to the CR LF in front of the next one; the last one to the text's end or
        // to the CR LF that ends the text.
        const Record& r = records_[i];
        const std::size_t end = i + 1 < records_.size()   ? records_[i + 1].offset - 2
                                : text_.ends_with("\r\n") ? text_.size() - 2
                                                          : text_.size();
        return {static_cast<int>(i + 1), text_.substr(r.offset, end - r.offset), r.first, r.second};
    }

    class Iterator {
    public:
        using value_type = StepLine;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const StepLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        StepLine operator*() const { return (*lines_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }

    private:
        const StepLines* lines_ = nullptr;
        std::size_t i_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    friend StepLines parseStepScript(std::string_view text);
    struct Record {
        std::uint32_t offset; // of the line in the text
        std::int32_t first;
        std::int32_t second;
    };
    // Leaves the records it makes room for uninitialised: the reader writes each one.
    template <typename T> struct UninitialisedAllocator : std::allocator<T> {
        template <typename U> struct rebind { using other = UninitialisedAllocator<U>; };
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::string_view text_;
    std::vector<Record, UninitialisedAllocator<Record>> records_;
    std::vector<StepLine> wide_; // instead, for a text of 4 GiB or more
};

// Cuts a UTF-8 script into lines at CR LF and reads two numbers from each, as StepReader does.
// The lines view the text, which must outlive them.
StepLines parseStepScript(std::string_view text);
// A temporary string would be gone before its lines are read.
template <typename T, typename = std::enable_if_t<std::is_same_v<T, std::string>>>
StepLines parseStepScript(T&& text) = delete;

// The clipboard's line ends to the script's: every LF not preceded by CR becomes CR LF.
std::string toScriptLineEnds(std::string_view text);

// A clipboard text as a script: a leading byte-order mark (an encoding marker that editors
// leave in front of the first line, not part of it) is dropped, and the line ends converted.
std::string scriptFromClipboard(std::string_view text);

} // namespace replay
