// Winning lines without wasted moves. A search that may swap tiles freely can come back to a
// position it has passed (a swap and its reverse, or a longer round), and a route that brings a
// pair together may move tiles that a later route moves again. Both are cut from the line it
// finds. The moves name tiles, not cells, and what a move removes depends only on the tiles on
// the board; so a swap that removes nothing can be dropped whenever every later move still pairs
// tiles in one line, and a stretch between two visits of one position can be cut because the
// rest of the line is played from the same position.
#include "tidy.h"

#include "engine/move_rules.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace solver::detail {

namespace {

constexpr std::uint8_t kAbsent = 255;

enum class Step { Refused, Swap, Removal, Win };

// The position as a line plays it, by the game's rules (solve() plays the tidied line through
// the game itself again before it reports it). Not the searches' State: tidying replays lines
// many thousands of times, and keeping State's hash up to date made it measurably slower.
struct Walk {
    std::array<std::uint8_t, 100> cell{};
    std::array<std::uint8_t, 101> at{};
    int count = 0;
    int rest = engine::kHundredRestMoves;

    explicit Walk(const Position& p) : cell(p.cells), rest(p.hundredRest) {
        at.fill(kAbsent);
        for (int c = 0; c < 100; ++c) {
            if (const int t = cell[static_cast<std::size_t>(c)]; t != 0) {
                at[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(c);
                ++count;
            }
        }
    }
    bool has(int t) const {
        return t >= 1 && t <= 100 && at[static_cast<std::size_t>(t)] != kAbsent;
    }

    Step play(Move m) {
        const int p = m.first;
        const int q = m.second;
        const bool hundred = p == engine::kHundred || q == engine::kHundred;
        if (p == q || !has(p) || !has(q) || (hundred && !engine::hundredRested(rest))) {
            return Step::Refused;
        }
        const int cp = at[static_cast<std::size_t>(p)];
        const int cq = at[static_cast<std::size_t>(q)];
        if (cp / 10 != cq / 10 && cp % 10 != cq % 10) {
            return Step::Refused;
        }
        cell[static_cast<std::size_t>(cp)] = static_cast<std::uint8_t>(q);
        cell[static_cast<std::size_t>(cq)] = static_cast<std::uint8_t>(p);
        at[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(cq);
        at[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>(cp);
        const int r = engine::pairResult(p, q);
        if (engine::takesFinalPair(engine::kTileCount - count, r)) {
            return Step::Win;
        }
        if (!has(r)) {
            return Step::Swap;
        }
        cell[at[static_cast<std::size_t>(r)]] = 0;
        at[static_cast<std::size_t>(r)] = kAbsent;
        --count;
        rest = hundred ? 0 : std::min(engine::kHundredRestMoves, rest + 1);
        return Step::Removal;
    }

    bool samePosition(const Walk& o) const { return rest == o.rest && cell == o.cell; }
};

// Whether the moves from `from` on, played from `walk`, win with their last move; false too when
// `steps` (moves played, counted down) runs out first.
bool wins(Walk walk, const std::vector<Move>& line, std::size_t from, std::size_t& steps) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (steps == 0) {
            return false;
        }
        --steps;
        const Step s = walk.play(line[i]);
        if (s == Step::Win) {
            return i + 1 == line.size();
        }
        if (s == Step::Refused) {
            return false;
        }
    }
    return false;
}

// How many positions the search for a shorter run of swaps may look at: enough for every
// arrangement of the last few tiles; and, as a bound on the time one tidying takes, how many
// positions all those searches may look at and how many moves the checks may play.
constexpr std::size_t kShortcutPositions = 4'000;
constexpr std::size_t kTidyPositions = 20'000;
constexpr std::size_t kTidySteps = 2'000'000;
// Runs are shortened with this many tiles or fewer: with more, a tile has so many swaps that the
// search rarely looks past one swap within its positions, and the runs there come from routes
// that are already shortest paths.
constexpr int kShortcutTiles = 16;

std::uint64_t hashOf(const Walk& w) {
    std::uint64_t h = 1469598103934665603ULL ^ static_cast<std::uint64_t>(w.rest);
    for (const std::uint8_t t : w.cell) {
        h = (h ^ t) * 1099511628211ULL;
    }
    return h ^ (h >> 29);
}

// The fewest swaps that remove nothing, fewer than `longest`, that lead from `from` to a position
// from which line[next...] wins; false when none is found among kShortcutPositions positions
// (breadth first, so the first found is a shortest).
bool shorterRun(const Walk& from, const std::vector<Move>& line, std::size_t next,
                std::size_t longest, std::size_t& positions, std::size_t& steps,
                std::vector<Move>& run) {
    struct Node {
        Walk walk;
        std::size_t parent;
        Move move;
        std::size_t depth;
    };
    std::vector<Node> nodes{{from, 0, {}, 0}};
    std::unordered_multimap<std::uint64_t, std::size_t> seen{{hashOf(from), 0}};
    for (std::size_t head = 0; head < nodes.size(); ++head) {
        if (nodes[head].depth + 1 >= longest) {
            break;
        }
        const std::array<std::uint8_t, 100> cells = nodes[head].walk.cell;
        std::array<std::uint8_t, 100> occupied{};
        std::size_t n = 0;
        for (int c = 0; c < 100; ++c) {
            if (cells[static_cast<std::size_t>(c)] != 0) {
                occupied[n++] = static_cast<std::uint8_t>(c);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t k = i + 1; k < n; ++k) {
                const int a = occupied[i];
                const int b = occupied[k];
                const int p = cells[static_cast<std::size_t>(a)];
                const int q = cells[static_cast<std::size_t>(b)];
                if (a / 10 != b / 10 && a % 10 != b % 10) {
                    continue;
                }
                Walk w = nodes[head].walk;
                if (w.play({p, q}) != Step::Swap) {
                    continue;
                }
                const std::uint64_t h = hashOf(w);
                const auto [first, last] = seen.equal_range(h);
                if (std::any_of(first, last, [&](const auto& e) {
                        return nodes[e.second].walk.samePosition(w);
                    })) {
                    continue;
                }
                nodes.push_back({w, head, {p, q}, nodes[head].depth + 1});
                seen.emplace(h, nodes.size() - 1);
                if (wins(w, line, next, steps)) {
                    run.clear();
                    for (std::size_t at = nodes.size() - 1; at != 0; at = nodes[at].parent) {
                        run.push_back(nodes[at].move);
                    }
                    std::reverse(run.begin(), run.end());
                    return true;
                }
                if (nodes.size() >= kShortcutPositions || --positions == 0) {
                    return false;
                }
            }
        }
    }
    return false;
}

// The winning line with each run of two or more swaps that remove nothing replaced by a
// shortest run that leads to a position from which the rest of the line still wins.
std::vector<Move> shortenRuns(const Position& start, const std::vector<Move>& line,
                              std::size_t& steps) {
    std::size_t positions = kTidyPositions;
    std::vector<Move> out;
    std::vector<Move> run;
    Walk walk(start);
    for (std::size_t i = 0; i < line.size();) {
        Walk end = walk;
        std::size_t j = i;
        while (j < line.size()) {
            Walk next = end;
            if (next.play(line[j]) != Step::Swap) {
                break;
            }
            end = next;
            ++j;
        }
        if (j - i >= 2 && walk.count <= kShortcutTiles && positions > 0 &&
            shorterRun(walk, line, j, j - i, positions, steps, run)) {
            for (const Move m : run) {
                walk.play(m);
                out.push_back(m);
            }
        } else {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(out.size()),
                       line.begin() + static_cast<std::ptrdiff_t>(i),
                       line.begin() + static_cast<std::ptrdiff_t>(j));
            walk = end;
        }
        if (j < line.size()) {
            walk.play(line[j]);
            out.push_back(line[j]);
        }
        i = j + 1;
    }
    return out;
}

} // namespace

std::vector<Move> withoutLoops(const Position& start, const std::vector<Move>& line) {
    std::vector<Move> kept;
    std::vector<Walk> passed{Walk(start)}; // passed[i]: the position before kept[i]
    std::vector<std::uint64_t> hashes{hashOf(passed[0])};
    Walk walk(start);
    for (const Move m : line) {
        const Step s = walk.play(m);
        if (s == Step::Refused) {
            return line;
        }
        kept.push_back(m);
        if (s == Step::Win) {
            break;
        }
        const std::uint64_t h = hashOf(walk);
        std::size_t i = 0;
        while (i < passed.size() && (hashes[i] != h || !passed[i].samePosition(walk))) {
            ++i;
        }
        if (i < passed.size()) {
            kept.resize(i);
            passed.erase(passed.begin() + static_cast<std::ptrdiff_t>(i) + 1, passed.end());
            hashes.resize(i + 1);
        } else {
            passed.push_back(walk);
            hashes.push_back(h);
        }
    }
    return kept;
}

std::vector<Move> tidyLine(const Position& start, const std::vector<Move>& line) {
    std::size_t unbounded = ~std::size_t{0};
    if (!wins(Walk(start), line, 0, unbounded)) {
        return line;
    }
    std::size_t steps = kTidySteps;
    std::vector<Move> tidy = shortenRuns(start, withoutLoops(start, line), steps);
    Walk before(start); // the position before tidy[i]
    for (std::size_t i = 0; i < tidy.size();) {
        Walk after = before;
        const Step s = after.play(tidy[i]);
        if (s == Step::Swap && wins(before, tidy, i + 1, steps)) {
            tidy.erase(tidy.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        before = after;
        ++i;
    }
    // Dropping swaps moves the tiles of the positions after them: cut any loop this made.
    return withoutLoops(start, tidy);
}

} // namespace solver::detail
