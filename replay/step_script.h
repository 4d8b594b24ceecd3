// The step line format shared by the step log and replay scripts, and its reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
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

// The lines of a whole script, in order, read with StepReader (a plain loop over it). The
// lines view the text, which must outlive them.
std::vector<StepLine> parseStepScript(std::string_view text);
// A temporary string would be gone before its lines are read.
template <typename T, typename = std::enable_if_t<std::is_same_v<T, std::string>>>
std::vector<StepLine> parseStepScript(T&& text) = delete;

// The clipboard's line ends to the script's: every LF not preceded by CR becomes CR LF.
std::string toScriptLineEnds(std::string_view text);

// A clipboard text as a script: a leading byte-order mark (an encoding marker that editors
// leave in front of the first line, not part of it) is dropped, and the line ends converted.
std::string scriptFromClipboard(std::string_view text);

} // namespace replay
