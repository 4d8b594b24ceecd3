// The catalogue of the rules' and the replay's texts, and the placeholder filler.
#include "texts.h"

#include <array>

namespace engine::texts {

namespace {

struct Entry {
    TextId id;
    std::string_view source;
};

// Each entry stands at the index of its TextId, so a cast id indexes this array directly. An entry
// left out is value-initialised with id 0 and an empty text, which the order check below then
// refuses.
constexpr std::array<Entry, kTextCount> kSources = {{
    {TextId::AlreadySelected, kAlreadySelected},
    {TextId::CannotSwap, kCannotSwap},
    {TextId::ResultGone, kResultGone},
    {TextId::VictoryFlash, kVictoryFlash},
    {TextId::ConfirmNewGame, kConfirmNewGame},
    {TextId::Report, kReport},
    {TextId::VictoryLine, kVictoryLine},
    {TextId::NoAverage, kNoAverage},
    {TextId::Milliseconds, kMilliseconds},
    {TextId::Seconds, kSeconds},
    {TextId::Minutes, kMinutes},
    {TextId::Hours, kHours},
    {TextId::Days, kDays},
    {TextId::Weeks, kWeeks},
    {TextId::Months, kMonths},
    {TextId::Quarters, kQuarters},
    {TextId::Years, kYears},
    {TextId::AlreadyReplaying, kAlreadyReplaying},
    {TextId::OutOfRange, kOutOfRange},
    {TextId::TileMissing, kTileMissing},
    {TextId::Instructions, kInstructions},
    {TextId::MakerMessenger, kMakerMessenger},
    {TextId::Undone, kUndone},
    {TextId::Redone, kRedone},
    {TextId::HelpLine, kHelpLine},
}};

// Runs at compile time through the static_assert: entry i must carry the TextId whose value is i.
constexpr bool inIdOrder() {
    for (std::size_t i = 0; i < kSources.size(); ++i) {
        if (static_cast<std::size_t>(kSources[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inIdOrder(), "the catalogue's entries stand in the order of TextId");

// The program's one catalogue: filled once at start-up, read by every text the rules make.
std::array<std::string, kTextCount>& catalogue() {
    // A function-local static, built on the first call from the source texts, so text() returns
    // the source until translateCatalogue replaces it.
    static std::array<std::string, kTextCount> texts = [] {
        std::array<std::string, kTextCount> sources;
        for (std::size_t i = 0; i < kSources.size(); ++i) {
            sources[i] = std::string(kSources[i].source);
        }
        return sources;
    }();
    return texts;
}

} // namespace

std::string_view sourceText(TextId id) {
    // at() throws std::out_of_range for a value outside 0..kTextCount-1.
    return kSources.at(static_cast<std::size_t>(id)).source;
}

const std::string& text(TextId id) {
    return catalogue().at(static_cast<std::size_t>(id));
}

void translateCatalogue(
    const std::function<std::string(const char* context, std::string_view source)>& translate) {
    auto& texts = catalogue();
    for (std::size_t i = 0; i < kSources.size(); ++i) {
        // Each text is translated from kSources, not from the current text, so a second call does
        // not translate a translation; every text gets the one context kContext.
        texts[i] = translate(kContext, kSources[i].source);
    }
}

void useSourceTexts() {
    translateCatalogue([](const char*, std::string_view source) { return std::string(source); });
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Only one digit is read, so "%10" is %1 followed by "0". For example, "%2/%1" with {"a",
        // "b"} gives "b/a".
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A number past the arguments, such as %3 with two arguments, is copied as written,
            // and its digit on the next pass.
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

} // namespace engine::texts
