// The kept game's text format and its check through the rules.
#include "kept_game.h"

#include "engine/move_rules.h"
#include "replay/step_script.h"

#include <charconv>
#include <limits>

namespace keep {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMagic = "quorvane-game ";
// Counts and times beyond these are not from a real game.
constexpr std::int64_t kMaxElapsedMs = std::int64_t{1} << 50;
constexpr int kMaxCount = std::numeric_limits<int>::max() / 2;

// Reads the text one CR LF line at a time; a last line without its end is refused, since the
// writer ends every line.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    std::optional<std::string_view> next() {
        const std::size_t end = text_.find(kLineEnd, position_);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view line = text_.substr(position_, end - position_);
        position_ = end + kLineEnd.size();
        return line;
    }
    bool atEnd() const { return position_ == text_.size(); }
    std::size_t position() const { return position_; }
    void skipTo(std::size_t position) { position_ = position; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// A plain decimal number without sign or leading zeros, the whole of `s`.
template <typename Int> std::optional<Int> readCount(std::string_view s, Int limit) {
    if (s.empty() || (s.size() > 1 && s[0] == '0')) {
        return std::nullopt;
    }
    Int value{};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value < 0 || value > limit) {
        return std::nullopt;
    }
    return value;
}

// "key value" with exactly this key.
std::optional<std::string_view> valueOf(std::optional<std::string_view> line,
                                        std::string_view key) {
    if (!line || line->size() <= key.size() || line->substr(0, key.size()) != key ||
        (*line)[key.size()] != ' ') {
        return std::nullopt;
    }
    return line->substr(key.size() + 1);
}

std::string moveLine(const KeptMove& m) {
    return engine::tileCaption(m.first) + "," + engine::tileCaption(m.second);
}

// `count` move lines in the step format, read with the step log's own reader; each line must be
// exactly as the log writes it (two captions of tiles 1..100), so nothing the reader would
// forgive (spaces, fractions, signs) passes.
std::optional<std::vector<KeptMove>> readMoves(Lines& lines, std::string_view text, int count) {
    std::vector<KeptMove> moves;
    const std::size_t start = lines.position();
    std::size_t end = start;
    for (int i = 0; i < count; ++i) {
        if (!lines.next()) {
            return std::nullopt;
        }
    }
    end = lines.position();
    replay::StepReader reader(text.substr(start, end - start));
    for (replay::StepLine line; reader.next(line);) {
        if (line.first < 1 || line.first > engine::kTileCount || line.second < 1 ||
            line.second > engine::kTileCount) {
            return std::nullopt;
        }
        const KeptMove move{line.first, line.second};
        if (line.lineText != moveLine(move)) {
            return std::nullopt;
        }
        moves.push_back(move);
    }
    if (moves.size() != static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    return moves;
}

} // namespace

KeptGame keptFrom(const engine::Game& game, std::int64_t elapsedMs) {
    KeptGame kept;
    kept.done.reserve(game.history.done.size());
    for (const engine::MoveRecord& r : game.history.done) {
        kept.done.push_back({r.first.number, r.second.number});
    }
    // The history holds the next move to redo last; the file lists it first.
    for (auto it = game.history.undone.rbegin(); it != game.history.undone.rend(); ++it) {
        kept.redo.push_back({it->first.number, it->second.number});
    }
    kept.elapsedMs = elapsedMs < 0 ? 0 : elapsedMs;
    kept.help = game.help;
    return kept;
}

std::string serialise(const KeptGame& game) {
    std::string out;
    out.reserve(64 + (game.done.size() + game.redo.size()) * 9);
    const auto line = [&out](const std::string& text) {
        out += text;
        out += kLineEnd;
    };
    line(std::string(kMagic) + std::to_string(kKeptGameVersion));
    line("elapsed-ms " + std::to_string(game.elapsedMs));
    line("help " + std::to_string(game.help.undos) + " " + std::to_string(game.help.hints) + " " +
         std::to_string(game.help.finishMoves));
    line("moves " + std::to_string(game.done.size()));
    for (const KeptMove& m : game.done) {
        line(moveLine(m));
    }
    line("redo " + std::to_string(game.redo.size()));
    for (const KeptMove& m : game.redo) {
        line(moveLine(m));
    }
    line("end");
    return out;
}

std::optional<KeptGame> parseKeptGame(std::string_view text) {
    if (text.size() > kMaxKeptFileBytes) {
        return std::nullopt;
    }
    Lines lines(text);
    KeptGame game;
    const auto version = valueOf(lines.next(), kMagic.substr(0, kMagic.size() - 1));
    if (!version || readCount(*version, kMaxCount) != kKeptGameVersion) {
        return std::nullopt;
    }
    const auto elapsed = valueOf(lines.next(), "elapsed-ms");
    const auto elapsedMs =
        elapsed ? readCount<std::int64_t>(*elapsed, kMaxElapsedMs) : std::nullopt;
    if (!elapsedMs) {
        return std::nullopt;
    }
    game.elapsedMs = *elapsedMs;

    const auto help = valueOf(lines.next(), "help");
    if (!help) {
        return std::nullopt;
    }
    int* const fields[] = {&game.help.undos, &game.help.hints, &game.help.finishMoves};
    std::string_view rest = *help;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const std::size_t space = rest.find(' ');
        const bool last = i + 1 == std::size(fields);
        if (last != (space == std::string_view::npos)) {
            return std::nullopt;
        }
        const auto value = readCount(rest.substr(0, space), kMaxCount);
        if (!value) {
            return std::nullopt;
        }
        *fields[i] = *value;
        rest = last ? std::string_view() : rest.substr(space + 1);
    }

    for (auto [key, moves] : {std::pair{"moves", &game.done}, std::pair{"redo", &game.redo}}) {
        const auto count = valueOf(lines.next(), key);
        const auto n = count ? readCount(*count, kMaxCount) : std::nullopt;
        if (!n) {
            return std::nullopt;
        }
        auto read = readMoves(lines, text, *n);
        if (!read) {
            return std::nullopt;
        }
        *moves = std::move(*read);
    }
    if (lines.next() != "end" || !lines.atEnd()) {
        return std::nullopt;
    }
    return game;
}

std::optional<RestoredGame> replayKeptGame(const KeptGame& game) {
    if (game.done.empty() && game.redo.empty()) {
        return std::nullopt;
    }
    RestoredGame restored;
    const auto play = [](engine::Board& board, engine::GameState& state,
                         const KeptMove& m) -> std::optional<engine::MoveRecord> {
        auto record =
            engine::applyMove(board, state, engine::TileRef{m.first}, engine::TileRef{m.second});
        // A cleared board is a won game, which is settled and never kept.
        if (!record || state.counters.tilesRemoved >= engine::kTileCount) {
            return std::nullopt;
        }
        return record;
    };
    for (const KeptMove& m : game.done) {
        const auto record = play(restored.board, restored.state, m);
        if (!record) {
            return std::nullopt;
        }
        restored.history.done.push_back(*record);
    }
    // The redo tail is played on a copy: each of its moves must be legal where redo would play
    // it, and its records are what redo takes.
    engine::Board board = restored.board;
    engine::GameState state = restored.state;
    std::vector<engine::MoveRecord> redo;
    for (const KeptMove& m : game.redo) {
        const auto record = play(board, state, m);
        if (!record) {
            return std::nullopt;
        }
        redo.push_back(*record);
    }
    restored.history.undone.assign(redo.rbegin(), redo.rend());
    return restored;
}

} // namespace keep
