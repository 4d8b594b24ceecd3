// The endgame search: a depth-first search of every position reachable from a position of few
// tiles, swaps included, each position entered once, so that running out of positions proves the
// game lost.
//
// Why a search that prunes is still complete. Call a position good when some line of moves wins
// from it; a winning line passes only good positions. The search enters the start and, from every
// position it enters, tries every move a player can make there. It leaves out:
// - a position whose key it has entered before. Two positions share a key only when one is the
//   other with its rows reordered, its columns reordered, or rows and columns exchanged (the key
//   ranks each row and each column by the smallest tile in it, and tiles are all different). Such
//   a change keeps which tiles share a line, and a move names tiles, not cells, so the same moves
//   are possible from both, lead to positions that are again such changes of each other, and win
//   alike: the two are good alike, and the one entered first is searched for both.
// - a position that a fact of facts.cpp proves lost, and one from which the game on the set of
//   tiles (relaxed.cpp) is lost: neither is good.
// - a move that removes tile 100 with more than three tiles left: it leads to a lost position.
// So, when a winning line exists, consider the first position of it whose key was never entered;
// the one before it was entered, and the search then tried its move (the position it leads to is
// good, so it was not left out). That position was entered then, or had the key of one entered
// before: either way the first such position of the line is reached, and so is its win. When the
// search ends without a win and without giving up, no line wins.
#include "endgame.h"

#include "endgame_key.h"
#include "engine/move_rules.h"
#include "facts.h"
#include "relaxed.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <unordered_map>

namespace solver::detail {

namespace {

constexpr std::uint8_t kAbsent = 255;
constexpr std::size_t kRootRelaxedBytes = 8u << 20;
constexpr std::size_t kFirstSlots = std::size_t{1} << 12;

enum class Outcome { Swap, Removal, Win };

struct Undo {
    std::uint8_t p = 0;
    std::uint8_t q = 0;
    std::uint8_t removed = 0; // 0 when nothing was removed
    std::uint8_t removedCell = 0;
    std::uint8_t oldRest = 0;
};

// The position as the search changes it, move by move.
struct Board {
    std::array<std::uint8_t, 100> cell{};
    std::array<std::uint8_t, 101> at{}; // cell of each tile, kAbsent when removed
    int count = 0;
    int rest = 3;

    explicit Board(const Position& p) : cell(p.cells), rest(std::clamp(p.hundredRest, 0, 3)) {
        at.fill(kAbsent);
        for (int c = 0; c < 100; ++c) {
            if (const int t = cell[static_cast<std::size_t>(c)]; t != 0) {
                at[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(c);
                ++count;
            }
        }
    }
    bool has(int t) const { return at[static_cast<std::size_t>(t)] != kAbsent; }

    void swapTiles(int p, int q) {
        const std::uint8_t cp = at[static_cast<std::size_t>(p)];
        const std::uint8_t cq = at[static_cast<std::size_t>(q)];
        cell[cp] = static_cast<std::uint8_t>(q);
        cell[cq] = static_cast<std::uint8_t>(p);
        at[static_cast<std::size_t>(p)] = cq;
        at[static_cast<std::size_t>(q)] = cp;
    }

    // A move as the game's rules make it.
    Outcome apply(int p, int q, Undo& u) {
        u = Undo{static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q), 0, 0,
                 static_cast<std::uint8_t>(rest)};
        swapTiles(p, q);
        const int r = engine::pairResult(p, q);
        if (engine::takesFinalPair(engine::kTileCount - count, r)) {
            return Outcome::Win;
        }
        if (!has(r)) {
            return Outcome::Swap;
        }
        u.removed = static_cast<std::uint8_t>(r);
        u.removedCell = at[static_cast<std::size_t>(r)];
        cell[u.removedCell] = 0;
        at[static_cast<std::size_t>(r)] = kAbsent;
        --count;
        rest = p == 100 || q == 100 ? 0 : std::min(engine::kHundredRestMoves, rest + 1);
        return Outcome::Removal;
    }

    void undo(const Undo& u) {
        if (u.removed != 0) {
            cell[u.removedCell] = u.removed;
            at[u.removed] = u.removedCell;
            ++count;
            rest = u.oldRest;
        }
        swapTiles(u.p, u.q);
    }
};

// The set of tiles and the rest: the first two words of a key.
void setWords(const Board& b, Key& k) {
    for (int t = 1; t <= 100; ++t) {
        if (b.has(t)) {
            const int bit = t % 100;
            k.w[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
        }
    }
    k.w[1] |= static_cast<std::uint64_t>(b.rest) << kRestShift;
}

Key keyOf(const Board& b) {
    Key k;
    setWords(b, k);
    std::array<int, 10> rowLow{};
    std::array<int, 10> columnLow{};
    rowLow.fill(101);
    columnLow.fill(101);
    for (int c = 0; c < 100; ++c) {
        if (const int t = b.cell[static_cast<std::size_t>(c)]; t != 0) {
            auto& r = rowLow[static_cast<std::size_t>(c / 10)];
            auto& col = columnLow[static_cast<std::size_t>(c % 10)];
            r = std::min(r, t);
            col = std::min(col, t);
        }
    }
    const auto rank = [](const std::array<int, 10>& low, int i) {
        int r = 0;
        for (const int other : low) {
            r += other < low[static_cast<std::size_t>(i)] ? 1 : 0;
        }
        return r;
    };
    std::array<std::uint8_t, 16> plain{};
    std::array<std::uint8_t, 16> exchanged{};
    std::size_t n = 0;
    for (int t = 1; t <= 100 && n < plain.size(); ++t) {
        if (b.has(t)) {
            const int c = b.at[static_cast<std::size_t>(t)];
            const int row = rank(rowLow, c / 10);
            const int column = rank(columnLow, c % 10);
            plain[n] = static_cast<std::uint8_t>(row << 4 | column);
            exchanged[n] = static_cast<std::uint8_t>(column << 4 | row);
            ++n;
        }
    }
    const auto& chosen = std::min(plain, exchanged);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        k.w[2 + i / 8] |= static_cast<std::uint64_t>(chosen[i]) << (8 * (i % 8));
    }
    return k;
}

// The positions entered: an open-addressing table of exact keys within a memory cap.
class Visited {
public:
    explicit Visited(std::size_t maxBytes) : maxBytes_(maxBytes) { slots_.resize(kFirstSlots); }

    // Adds the key; false when it was there already. `full` is set when memory ran out.
    bool insert(const Key& k, bool& full) {
        std::size_t i = k.hash() & (slots_.size() - 1);
        while (!slots_[i].empty()) {
            if (slots_[i] == k) {
                return false;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        if ((used_ + 1) * 2 > slots_.size()) {
            // The old and the new table live together while the keys move.
            if (3 * bytes() > maxBytes_) {
                full = true;
                return true;
            }
            grow();
            return insert(k, full);
        }
        slots_[i] = k;
        ++used_;
        return true;
    }
    std::size_t bytes() const { return slots_.size() * sizeof(Key); }

private:
    void grow() {
        std::vector<Key> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Key& k : old) {
            if (!k.empty()) {
                std::size_t i = k.hash() & (slots_.size() - 1);
                while (!slots_[i].empty()) {
                    i = (i + 1) & (slots_.size() - 1);
                }
                slots_[i] = k;
            }
        }
    }

    std::size_t maxBytes_;
    std::vector<Key> slots_;
    std::size_t used_ = 0;
};

class Endgame {
public:
    Endgame(Board& b, const std::function<bool()>& spent, std::size_t maxBytes)
        : b_(b), spent_(spent), maxBytes_(maxBytes), visited_(maxBytes - kRemovalRelaxedBytes) {}

    EndgameResult run(std::vector<Move>& line) {
        switch (enter(false)) {
        case Entry::Halted:
            return EndgameResult::GaveUp;
        case Entry::Left:
            return EndgameResult::Lost;
        case Entry::Open:
            break;
        }
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            if (f.next == f.count) {
                moves_.resize(f.begin);
                frames_.pop_back();
                if (!frames_.empty()) {
                    b_.undo(frames_.back().undo);
                }
                continue;
            }
            const std::uint16_t m = moves_[f.begin + f.next++];
            const Outcome o = b_.apply(m >> 8, m & 0xFF, f.undo);
            if (o == Outcome::Win) {
                line.clear();
                for (const Frame& g : frames_) {
                    const std::uint16_t taken = moves_[g.begin + g.next - 1];
                    line.push_back({taken >> 8, taken & 0xFF});
                }
                return EndgameResult::Won;
            }
            const Entry e = enter(o == Outcome::Removal);
            if (e == Entry::Halted) {
                return EndgameResult::GaveUp;
            }
            if (e == Entry::Left) {
                b_.undo(frames_.back().undo);
            }
        }
        return EndgameResult::Lost;
    }

private:
    enum class Entry { Open, Left, Halted };

    struct Frame {
        std::size_t begin = 0; // its moves in moves_, best first: first tile << 8 | second
        std::uint32_t count = 0;
        std::uint32_t next = 0;
        Undo undo; // of the move being tried
    };

    std::size_t bytes() const {
        return visited_.bytes() + moves_.capacity() * sizeof(std::uint16_t) +
               frames_.capacity() * sizeof(Frame) + answers_.size() * kCachedAnswerBytes;
    }

    // Opens a frame for the position; Left when it is not searched (entered before, or lost).
    Entry enter(bool afterRemoval) {
        if (spent_()) {
            return Entry::Halted;
        }
        bool full = false;
        if (!visited_.insert(keyOf(b_), full)) {
            return Entry::Left;
        }
        if (full || bytes() > maxBytes_) {
            return Entry::Halted;
        }
        const Analysis a = analyse(b_.cell, b_.rest);
        if (a.reason != Reason::None) {
            return Entry::Left;
        }
        // Swaps keep every tile in its component: the relaxed game only changes with a removal.
        if (afterRemoval && b_.count >= kRelaxedFewest && relaxedLost()) {
            return Entry::Left;
        }
        Frame f;
        f.begin = moves_.size();
        collect(a);
        f.count = static_cast<std::uint32_t>(moves_.size() - f.begin);
        frames_.push_back(f);
        return Entry::Open;
    }

    // Whether the game on the set of tiles is lost, remembered per set of tiles, rest and
    // components (the words of a key with each tile's component in place of its cell).
    bool relaxedLost() {
        Key k;
        setWords(b_, k);
        const Components comps = components(b_.cell);
        std::array<int, 20> renamed{};
        renamed.fill(-1);
        int names = 0;
        int n = 0;
        for (int t = 1; t <= 100; ++t) {
            if (b_.has(t)) {
                int& name = renamed[comps.of[static_cast<std::size_t>(t)]];
                if (name < 0) {
                    name = names++;
                }
                k.w[2 + static_cast<std::size_t>(n / 16)] |= static_cast<std::uint64_t>(name)
                                                             << (4 * (n % 16));
                ++n;
            }
        }
        if (const auto found = answers_.find(k); found != answers_.end()) {
            return found->second;
        }
        std::uint64_t asked = 0;
        const bool lost =
            solveRelaxed(
                b_.cell, b_.rest, [&] { return spent_() || ++asked > kRemovalRelaxedNodes; },
                kRemovalRelaxedBytes) == RelaxedResult::Lost;
        answers_.emplace(k, lost);
        return lost;
    }

    // The moves from the position, best first: removals before swaps. Removals as the routed
    // search orders them: the tile fewest pairs can make first, tile 100 only for tiles no pair
    // makes, none that leaves a tile alone in its row and column, the final pair's tiles late.
    // Swaps of tiles that could remove a tile with a partner out of their line come first.
    void collect(const Analysis& a) {
        const Components comps = components(b_.cell);
        const Counts makers = pairSumCounts(comps.tiles.data(), comps.count);
        std::array<int, 10> rows{};
        std::array<int, 10> columns{};
        for (int c = 0; c < 100; ++c) {
            if (b_.cell[static_cast<std::size_t>(c)] != 0) {
                ++rows[static_cast<std::size_t>(c / 10)];
                ++columns[static_cast<std::size_t>(c % 10)];
            }
        }
        // Tiles that would be left alone for good when the tile in `cell` goes.
        const auto stranded = [&](int cell) {
            int alone = 0;
            for (int c = 0; c < 100; ++c) {
                const bool shares = c / 10 == cell / 10 || c % 10 == cell % 10;
                if (c == cell || !shares || b_.cell[static_cast<std::size_t>(c)] == 0) {
                    continue;
                }
                const bool inRow = c / 10 == cell / 10;
                const int sameLine = inRow ? rows[static_cast<std::size_t>(c / 10)]
                                           : columns[static_cast<std::size_t>(c % 10)];
                const int crossLine = inRow ? columns[static_cast<std::size_t>(c % 10)]
                                            : rows[static_cast<std::size_t>(c / 10)];
                alone += sameLine == 2 && crossLine == 1 ? 1 : 0;
            }
            return alone;
        };
        std::array<bool, 101> wanted{}; // a tile of a removing pair not yet in one line
        std::array<int, 16> tiles{};
        int n = 0;
        for (int t = 1; t <= 100; ++t) {
            if (b_.has(t) && n < static_cast<int>(tiles.size())) {
                tiles[static_cast<std::size_t>(n++)] = t;
            }
        }
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const int p = tiles[static_cast<std::size_t>(i)];
                const int q = tiles[static_cast<std::size_t>(j)];
                const int cp = b_.at[static_cast<std::size_t>(p)];
                const int cq = b_.at[static_cast<std::size_t>(q)];
                if (p != 100 && q != 100 && b_.has(engine::pairResult(p, q)) &&
                    comps.of[static_cast<std::size_t>(p)] ==
                        comps.of[static_cast<std::size_t>(q)] &&
                    cp / 10 != cq / 10 && cp % 10 != cq % 10) {
                    wanted[static_cast<std::size_t>(p)] = true;
                    wanted[static_cast<std::size_t>(q)] = true;
                }
            }
        }
        scored_.clear();
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const int p = tiles[static_cast<std::size_t>(i)];
                const int q = tiles[static_cast<std::size_t>(j)];
                const int cp = b_.at[static_cast<std::size_t>(p)];
                const int cq = b_.at[static_cast<std::size_t>(q)];
                const bool hundred = p == 100 || q == 100;
                if ((cp / 10 != cq / 10 && cp % 10 != cq % 10) ||
                    (hundred && !engine::hundredRested(b_.rest))) {
                    continue;
                }
                const int r = engine::pairResult(p, q);
                std::int64_t score = 0;
                if (engine::takesFinalPair(engine::kTileCount - b_.count, r)) {
                    score = std::int64_t{1} << 40;
                } else if (!b_.has(r)) {
                    score = (wanted[static_cast<std::size_t>(p)] ? 1 : 0) +
                            (wanted[static_cast<std::size_t>(q)] ? 1 : 0);
                } else if (r == 100 && b_.count > 3) {
                    continue; // tile 100 stays to the last three tiles (facts.cpp, Lemma 1)
                } else {
                    const int made = std::min(makers.at(r % 100) / 2, 20);
                    score = std::int64_t{1} << 30;
                    score -= 2'000 * made;
                    if (hundred) {
                        score += made == 0 ? 40'000 : -60'000;
                    }
                    if (a.finalCandidates.test(static_cast<std::size_t>(r % 100)) && b_.count > 3) {
                        score -= 3'000;
                    }
                    score -= 100'000 * stranded(b_.at[static_cast<std::size_t>(r)]);
                }
                scored_.push_back({score, static_cast<std::uint16_t>(p << 8 | q)});
            }
        }
        std::stable_sort(scored_.begin(), scored_.end(),
                         [](const auto& x, const auto& y) { return x.score > y.score; });
        for (const auto& s : scored_) {
            moves_.push_back(s.move);
        }
    }

    struct ScoredMove {
        std::int64_t score;
        std::uint16_t move;
    };

    Board& b_;
    const std::function<bool()>& spent_;
    std::size_t maxBytes_;
    Visited visited_;
    std::vector<Frame> frames_;
    std::vector<std::uint16_t> moves_;
    std::vector<ScoredMove> scored_;
    std::unordered_map<Key, bool, KeyHash> answers_;
};

} // namespace

EndgameResult solveEndgame(const Position& position, const std::function<bool()>& spent,
                           std::size_t maxBytes, std::uint64_t relaxedNodes,
                           std::vector<Move>& line) {
    line.clear();
    Board b(position);
    assert(b.count <= kEndgameSearchTiles);
    if (b.count > kEndgameSearchTiles) {
        return EndgameResult::GaveUp;
    }
    if (b.count >= kRelaxedFewest) {
        std::uint64_t asked = 0;
        const RelaxedResult r = solveRelaxed(
            position.cells, b.rest, [&] { return spent() || ++asked > relaxedNodes; },
            kRootRelaxedBytes);
        if (r == RelaxedResult::Lost) {
            return EndgameResult::NoRemovalOrder;
        }
    }
    Endgame search(b, spent, maxBytes - kRootRelaxedBytes);
    return search.run(line);
}

} // namespace solver::detail
