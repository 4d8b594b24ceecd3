// The records' arithmetic and their text format.
#include "records.h"

#include <charconv>
#include <limits>

namespace keep {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMagic = "quorvane-records";
constexpr std::string_view kNone = "-";
constexpr std::int64_t kMaxValue = std::int64_t{1} << 50;

template <typename T>
void improve(std::optional<T>& best, T value, bool better, RecordKind kind,
             std::vector<RecordKind>& set) {
    // A first figure always stands and counts as set; later ones need the caller's strict
    // comparison, so a tie keeps the old record.
    if (!best || better) {
        best = value;
        set.push_back(kind);
    }
}

std::string number(std::optional<std::int64_t> v) {
    // None is written as "-", which readOptional turns back into nullopt.
    return v ? std::to_string(*v) : std::string(kNone);
}

// The lines of a group, each "<group>.<key> <value...>".
std::vector<std::pair<std::string, std::string>> groupLines(std::string_view group,
                                                            const BestGames& b) {
    const std::string g(group);
    return {
        {g + ".most-removed", number(b.mostRemoved)},
        {g + ".best-pace", b.bestPace ? std::to_string(b.bestPace->elapsedMs) + " " +
                                            std::to_string(b.bestPace->removed)
                                      : std::string(kNone)},
        {g + ".fastest-win-ms", number(b.fastestWinMs)},
        {g + ".fewest-win-moves", number(b.fewestWinMoves)},
    };
}

std::optional<std::int64_t> readNumber(std::string_view s) {
    // Leading zeros, signs and trailing text are refused, so each value has only the spelling
    // serialise writes.
    if (s.empty() || (s.size() > 1 && s[0] == '0')) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value < 0 || value > kMaxValue) {
        return std::nullopt;
    }
    return value;
}

// A value that may be "-"; false when it is neither that nor a number.
template <typename T> bool readOptional(std::string_view s, std::optional<T>& out) {
    if (s == kNone) {
        out.reset();
        return true;
    }
    const auto v = readNumber(s);
    // A value that fits int64 but lies above T's range, for an int field, is refused rather than
    // narrowed.
    if (!v || *v > std::numeric_limits<T>::max()) {
        return false;
    }
    out = static_cast<T>(*v);
    return true;
}

} // namespace

std::vector<RecordKind> addGame(Records& records, const GameResult& game) {
    records.played += 1;
    if (game.won) {
        records.won += 1;
    }
    // Help splits the best games in two: a helped game never sets an unaided record, while played
    // and won count both kinds.
    BestGames& b = game.helped ? records.helped : records.unaided;
    std::vector<RecordKind> set;
    // A game without removals sets no removal or pace record, which also keeps every stored pace's
    // removed count above zero.
    if (game.tilesRemoved > 0) {
        improve(b.mostRemoved, game.tilesRemoved,
                b.mostRemoved && game.tilesRemoved > *b.mostRemoved, RecordKind::MostRemoved, set);
        const BestGames::Pace pace{game.elapsedMs, game.tilesRemoved};
        // a/b < c/d with whole numbers: a·d < c·b.
        const bool faster = b.bestPace && pace.elapsedMs * b.bestPace->removed <
                                              b.bestPace->elapsedMs * pace.removed;
        // For example, 60000 ms for 30 tiles against a best of 50000 ms for 20: 60000·20 =
        // 1,200,000 < 50000·30 = 1,500,000, so 2000 ms per tile beats 2500 and replaces it.
        improve(b.bestPace, pace, faster, RecordKind::BestPace, set);
    }
    // Only won games compete for the fastest win and the fewest moves.
    if (game.won) {
        improve(b.fastestWinMs, game.elapsedMs, b.fastestWinMs && game.elapsedMs < *b.fastestWinMs,
                RecordKind::FastestWin, set);
        improve(b.fewestWinMoves, game.steps, b.fewestWinMoves && game.steps < *b.fewestWinMoves,
                RecordKind::FewestWinMoves, set);
    }
    return set;
}

std::string serialise(const Records& r) {
    std::string out;
    const auto line = [&out](std::string_view key, std::string_view value) {
        out += key;
        // An empty value writes the bare key; only the closing "end" line uses that.
        if (!value.empty()) {
            out += ' ';
            out += value;
        }
        out += kLineEnd;
    };
    line(kMagic, std::to_string(kRecordsVersion));
    line("played", std::to_string(r.played));
    line("won", std::to_string(r.won));
    for (const auto& [key, value] : groupLines("unaided", r.unaided)) {
        line(key, value);
    }
    for (const auto& [key, value] : groupLines("helped", r.helped)) {
        line(key, value);
    }
    line("end", "");
    return out;
}

std::optional<Records> parseRecords(std::string_view text) {
    if (text.size() > kMaxRecordsFileBytes) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    // Each CR LF line is split at its first space into key and value; a line without a space gets
    // an empty value.
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t end = text.find(kLineEnd, position);
        if (end == std::string_view::npos) {
            return std::nullopt; // a last line without its end: cut short
        }
        const std::string_view line = text.substr(position, end - position);
        const std::size_t space = line.find(' ');
        lines.emplace_back(line.substr(0, space), space == std::string_view::npos
                                                      ? std::string_view()
                                                      : line.substr(space + 1));
        position = end + kLineEnd.size();
    }
    // Exactly the lines serialise writes, in its order.
    const std::string expectedKeys = serialise(Records{});
    // The expected keys are taken from serialising default records, so they follow serialise's
    // lines and order; its values are ignored here.
    std::vector<std::string_view> keys;
    for (std::size_t position = 0; position < expectedKeys.size();) {
        // No npos check is needed: serialise ends every line with CR LF.
        const std::size_t end = expectedKeys.find(kLineEnd, position);
        const std::string_view line =
            std::string_view(expectedKeys).substr(position, end - position);
        keys.push_back(line.substr(0, line.find(' ')));
        position = end + kLineEnd.size();
    }
    // Twelve lines are expected: the header, played, won, four per group, and end.
    if (lines.size() != keys.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (lines[i].first != keys[i]) {
            return std::nullopt;
        }
    }
    // A missing or unreadable version also fails, since nullopt never equals kRecordsVersion; the
    // end line must carry nothing after its key.
    if (readNumber(lines[0].second) != kRecordsVersion || !lines.back().second.empty()) {
        return std::nullopt;
    }
    Records r;
    std::optional<int> played;
    std::optional<int> won;
    // played and won must be numbers, not "-", and won may not exceed played.
    if (!readOptional(lines[1].second, played) || !played || !readOptional(lines[2].second, won) ||
        !won || *won > *played) {
        return std::nullopt;
    }
    r.played = *played;
    r.won = *won;
    std::size_t i = 3;
    for (BestGames* b : {&r.unaided, &r.helped}) {
        std::optional<int> removed;
        // A most-removed of 0 is refused, since addGame only records it after a removal.
        if (!readOptional(lines[i++].second, removed) || (removed && *removed == 0)) {
            return std::nullopt;
        }
        b->mostRemoved = removed;
        const std::string_view pace = lines[i++].second;
        // A pace is two numbers split by one space, and zero tiles is refused because msPerTile
        // divides by it. "1000 5 6" fails because "5 6" is not a whole number.
        if (pace != kNone) {
            const std::size_t space = pace.find(' ');
            std::optional<std::int64_t> ms;
            std::optional<int> tiles;
            if (space == std::string_view::npos || !readOptional(pace.substr(0, space), ms) ||
                !readOptional(pace.substr(space + 1), tiles) || !ms || !tiles || *tiles == 0) {
                return std::nullopt;
            }
            b->bestPace = BestGames::Pace{*ms, *tiles};
        }
        // Each group's lines are read in serialise's order, with i running from 3 to 10.
        if (!readOptional(lines[i++].second, b->fastestWinMs) ||
            !readOptional(lines[i++].second, b->fewestWinMoves)) {
            return std::nullopt;
        }
    }
    return r;
}

} // namespace keep
