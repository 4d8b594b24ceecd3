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

#include "engine/move_rules.h"
#include "facts.h"
#include "random.h"
#include "relaxed.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <unordered_map>
#include <unordered_set>

namespace solver::detail {

namespace {

constexpr std::uint8_t kAbsent = 255;
constexpr std::uint64_t kRemovalRelaxedNodes = 2'000; // the relaxed game's budget after a removal
constexpr int kRelaxedFewest = 6; // with fewer tiles the search itself is quicker
constexpr std::size_t kRootRelaxedBytes = 8u << 20;
constexpr std::size_t kRemovalRelaxedBytes = 1u << 20;
constexpr std::size_t kCachedAnswerBytes = 96; // an entry of the relaxed game's answers, its node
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

// A position's key: the set of tiles and the rest in two words, then per tile (in the order of
// their numbers) the rank of its row and of its column among the occupied ones, ranked by their
// smallest tile, as a byte each; or the same with rows and columns exchanged when that is
// smaller. Exact: two positions share it only as described at the top of this file.
struct Key {
    std::array<std::uint64_t, 4> w{};
    friend bool operator==(const Key&, const Key&) = default;
    bool empty() const { return w[0] == 0 && w[1] == 0; }
    std::size_t hash() const {
        std::uint64_t h = w[0] * 0x9E3779B97F4A7C15ULL;
        for (std::size_t i = 1; i < w.size(); ++i) {
            h = (h ^ (h >> 29) ^ w[i]) * 0xBF58476D1CE4E5B9ULL;
        }
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const { return k.hash(); }
};

constexpr int kRestShift = 40; // the rest's bits in the second word, above tiles 64..99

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

// A search for a win among the removals that swaps which remove nothing can lead to; not
// complete, and used where the complete search cannot run out of positions (16 tiles whose
// swaps rearrange them in more ways than a second can visit). From each position it visits
// the arrangements such swaps reach, breadth first and up to a number of them, and collects
// the removals those arrangements allow, one per outcome: the set of tiles, the occupied cells,
// tile 100's cell and rest, and which tiles share a component. It then tries each outcome in
// turn, depth first, skipping those that the facts or the game on the set of tiles prove lost
// and those that failed before at this width. The width grows by four each round (a round
// that failed may have missed an arrangement, so failures are forgotten between rounds). A line
// it returns is the swaps and removals it played, each a move a player can make; the caller
// plays it through the game's rules before trusting it.
class WinSearch {
public:
    using Cells = std::array<std::uint8_t, 100>;

    WinSearch(const std::function<bool()>& spent, std::size_t maxBytes)
        : spent_(spent), maxBytes_(maxBytes) {
        std::uint64_t seed = 0x3C6EF372FE94F82BULL;
        for (auto& perTile : zobrist_) {
            for (auto& z : perTile) {
                z = splitMix(seed);
            }
        }
    }

    bool run(const Position& position, std::vector<Move>& line) {
        const int rest = std::clamp(position.hundredRest, 0, 3);
        for (std::size_t width = kFirstWidth; width <= kMostWidth && !halted_; width *= 4) {
            width_ = width;
            failed_.clear();
            line.clear();
            if (win(position.cells, rest, position.tileCount(), line)) {
                return true;
            }
        }
        line.clear();
        return false;
    }

private:
    static constexpr std::size_t kFirstWidth = 256;
    static constexpr std::size_t kMostWidth = std::size_t{1} << 16;
    static constexpr std::size_t kFailedEntryBytes = 96; // a key in a table of outcomes
    static constexpr std::size_t kSeenBytes = 32;        // an arrangement's hash in its table

    // The outcome of a removal: the set of tiles and the rest, each tile's component (named in
    // the order of the tiles' numbers; the words the game on the set of tiles is asked with),
    // and the occupied cells with tile 100's cell.
    struct Reached {
        Key tiles;
        std::array<std::uint64_t, 2> cells{};
        friend bool operator==(const Reached&, const Reached&) = default;
    };
    struct ReachedHash {
        std::size_t operator()(const Reached& o) const {
            return o.tiles.hash() ^
                   static_cast<std::size_t>((o.cells[0] * 0x9E3779B97F4A7C15ULL + o.cells[1]) *
                                            0xBF58476D1CE4E5B9ULL);
        }
    };

    struct Node {
        Cells cells;
        std::uint32_t parent;
        std::uint8_t p;
        std::uint8_t q;
        std::uint64_t hash;
    };

    struct Child {
        Cells cells;
        int rest;
        int score;               // higher first: see score()
        std::uint32_t from;      // the arrangement it is made from, while the queue lives
        std::vector<Move> moves; // the swaps to that arrangement and the removal
        Reached reached;
    };

    // Memory in use, with room for the tables' own nodes and the vectors' spare capacity.
    std::size_t bytes() const {
        return (failed_.size() + reachedNow_) * kFailedEntryBytes +
               answers_.size() * kCachedAnswerBytes + queued_ * (2 * sizeof(Node) + kSeenBytes) +
               waiting_ * 2 * sizeof(Child) + moveCount_ * sizeof(Move);
    }

    bool relaxedLost(const Cells& cells, int rest, const Key& k) {
        if (const auto found = answers_.find(k); found != answers_.end()) {
            return found->second;
        }
        std::uint64_t asked = 0;
        const bool lost =
            solveRelaxed(
                cells, rest, [&] { return spent_() || ++asked > kRemovalRelaxedNodes; },
                kRemovalRelaxedBytes) == RelaxedResult::Lost;
        answers_.emplace(k, lost);
        return lost;
    }

    // The order in which removals are tried, as the game on the set of tiles orders them: the
    // tile that fewest pairs can make first (it may not be makeable later), tile 100 only for
    // a tile that no pair makes.
    static int score(const Counts& makers, int removed, bool hundred) {
        const int made = std::min(makers.at(removed % 100) / 2, 20);
        if (hundred) {
            return made == 0 ? 100 : -100 - made;
        }
        return -made;
    }

    std::uint64_t hashOf(const Cells& cells) const {
        std::uint64_t h = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            h ^= zobrist_[cells[c]][c];
        }
        return h;
    }

    // The moves from the start of `queue` to its arrangement `i`, appended to `line`.
    static void swapsTo(const std::vector<Node>& queue, std::uint32_t i, std::vector<Move>& line) {
        const std::size_t start = line.size();
        for (; i != 0; i = queue[i].parent) {
            line.push_back({queue[i].p, queue[i].q});
        }
        std::reverse(line.begin() + static_cast<std::ptrdiff_t>(start), line.end());
    }

    // What stays the same while swaps rearrange the tiles: the occupied cells, the pairs of them
    // in one line, and, for each cell a removal could empty, the components left.
    struct Shape {
        int n = 0;
        std::array<int, kEndgameSearchTiles> cell{}; // the occupied cells
        std::vector<std::pair<int, int>> inLine;     // places of cells in one line
        std::array<int, kEndgameSearchTiles> tile{}; // the tiles, in the order of their numbers
        // Per emptied place, each place's component and the occupied cells left.
        std::array<std::array<std::uint8_t, kEndgameSearchTiles>, kEndgameSearchTiles> part{};
        std::array<std::array<std::uint64_t, 2>, kEndgameSearchTiles> left{};

        explicit Shape(const Cells& cells) {
            for (int c = 0; c < 100; ++c) {
                if (cells[static_cast<std::size_t>(c)] != 0 && n < kEndgameSearchTiles) {
                    cell[static_cast<std::size_t>(n++)] = c;
                }
            }
            int k = 0;
            for (int t = 1; t <= 100; ++t) {
                for (int i = 0; i < n; ++i) {
                    if (cells[static_cast<std::size_t>(cell[static_cast<std::size_t>(i)])] == t) {
                        tile[static_cast<std::size_t>(k++)] = t;
                    }
                }
            }
            for (int i = 0; i < n; ++i) {
                for (int j = i + 1; j < n; ++j) {
                    const int x = cell[static_cast<std::size_t>(i)];
                    const int y = cell[static_cast<std::size_t>(j)];
                    if (x / 10 == y / 10 || x % 10 == y % 10) {
                        inLine.emplace_back(i, j);
                    }
                }
            }
            for (int g = 0; g < n; ++g) {
                Cells without{};
                for (int i = 0; i < n; ++i) {
                    if (i != g) {
                        const int c = cell[static_cast<std::size_t>(i)];
                        without[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(i + 1);
                        left[static_cast<std::size_t>(g)][static_cast<std::size_t>(c / 64)] |=
                            std::uint64_t{1} << (c % 64);
                    }
                }
                const Components comps = components(without);
                for (int i = 0; i < n; ++i) {
                    part[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)] =
                        i == g ? 0 : comps.of[static_cast<std::size_t>(i + 1)];
                }
            }
        }
    };

    // The outcome of pairing p at place i with q at place j, which swaps them and removes
    // `removed` (from the place it then stands on), the other tiles standing as `at` says.
    static Reached reachedAfter(const Shape& shape, const Reached& before,
                                const std::array<int, 101>& at, Move pair, int i, int j,
                                int removed, int rest) {
        const int p = pair.first;
        const int q = pair.second;
        const auto placeOf = [&](int t) {
            return t == p ? j : t == q ? i : at[static_cast<std::size_t>(t)];
        };
        const int g = placeOf(removed);
        Reached o;
        o.tiles.w[0] = before.tiles.w[0];
        o.tiles.w[1] = before.tiles.w[1];
        const int bit = removed % 100;
        o.tiles.w[static_cast<std::size_t>(bit / 64)] &= ~(std::uint64_t{1} << (bit % 64));
        o.tiles.w[1] |= static_cast<std::uint64_t>(rest) << kRestShift;
        o.cells = shape.left[static_cast<std::size_t>(g)];
        std::array<int, 20> renamed{};
        renamed.fill(-1);
        int names = 0;
        int k = 0;
        for (int m = 0; m < shape.n; ++m) {
            const int t = shape.tile[static_cast<std::size_t>(m)];
            if (t == removed) {
                continue;
            }
            int& name = renamed[shape.part[static_cast<std::size_t>(g)]
                                          [static_cast<std::size_t>(placeOf(t))]];
            if (name < 0) {
                name = names++;
            }
            o.tiles.w[2 + static_cast<std::size_t>(k / 16)] |= static_cast<std::uint64_t>(name)
                                                               << (4 * (k % 16));
            ++k;
        }
        const int hundred =
            removed == 100 || at[100] < 0 ? -1 : shape.cell[static_cast<std::size_t>(placeOf(100))];
        o.cells[1] |= static_cast<std::uint64_t>(hundred + 1) << kRestShift;
        return o;
    }

    // The arrangements met, by hash: an open-addressing table that doubles when half full.
    class Seen {
    public:
        Seen() : slots_(kFirst, 0) {}
        bool insert(std::uint64_t h) {
            h = h == 0 ? 1 : h;
            if (2 * (used_ + 1) > slots_.size()) {
                std::vector<std::uint64_t> old(slots_.size() * 2, 0);
                old.swap(slots_);
                for (const std::uint64_t k : old) {
                    if (k != 0) {
                        place(k);
                    }
                }
            }
            std::size_t i = h & (slots_.size() - 1);
            for (; slots_[i] != 0; i = (i + 1) & (slots_.size() - 1)) {
                if (slots_[i] == h) {
                    return false;
                }
            }
            slots_[i] = h;
            ++used_;
            return true;
        }

    private:
        static constexpr std::size_t kFirst = 64;
        void place(std::uint64_t h) {
            std::size_t i = h & (slots_.size() - 1);
            while (slots_[i] != 0) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = h;
        }
        std::vector<std::uint64_t> slots_;
        std::size_t used_ = 0;
    };

    bool win(const Cells& start, int rest, int count, std::vector<Move>& line) {
        std::vector<Node> queue{{start, 0, 0, 0, hashOf(start)}};
        ++queued_;
        Seen seen;
        seen.insert(queue[0].hash);
        std::unordered_set<Reached, ReachedHash> reached;
        std::vector<Child> children;
        const Components comps = components(start);
        const Counts makers = pairSumCounts(comps.tiles.data(), comps.count);
        const Shape shape(start);
        Reached before; // the set of tiles, for the outcomes' keys
        for (int i = 0; i < shape.n; ++i) {
            const int bit = shape.tile[static_cast<std::size_t>(i)] % 100;
            before.tiles.w[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            if (spent_() || bytes() > maxBytes_) {
                halted_ = true;
                return false;
            }
            const Cells cur = queue[head].cells;
            std::array<int, 101> at{}; // the place of each tile
            at.fill(-1);
            for (int i = 0; i < shape.n; ++i) {
                at[cur[static_cast<std::size_t>(shape.cell[static_cast<std::size_t>(i)])]] = i;
            }
            for (const auto& [i, j] : shape.inLine) {
                const int a = shape.cell[static_cast<std::size_t>(i)];
                const int b = shape.cell[static_cast<std::size_t>(j)];
                const int p = cur[static_cast<std::size_t>(a)];
                const int q = cur[static_cast<std::size_t>(b)];
                const bool hundred = p == 100 || q == 100;
                if (hundred && !engine::hundredRested(rest)) {
                    continue;
                }
                const int r = engine::pairResult(p, q);
                if (engine::takesFinalPair(engine::kTileCount - count, r)) {
                    swapsTo(queue, static_cast<std::uint32_t>(head), line);
                    line.push_back({p, q});
                    return true;
                }
                const int gone = at[static_cast<std::size_t>(r)];
                if (gone < 0) {
                    // A swap that removes nothing: one more arrangement to visit.
                    const std::uint64_t h = queue[head].hash ^ zobrist_[p][a] ^ zobrist_[q][b] ^
                                            zobrist_[p][b] ^ zobrist_[q][a];
                    if (queue.size() < width_ && seen.insert(h)) {
                        Node next{cur, static_cast<std::uint32_t>(head),
                                  static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(q), h};
                        std::swap(next.cells[static_cast<std::size_t>(a)],
                                  next.cells[static_cast<std::size_t>(b)]);
                        queue.push_back(next);
                        ++queued_;
                    }
                    continue;
                }
                if (r == 100 && count > 3) {
                    continue; // tile 100 stays to the last three tiles (facts.cpp, Lemma 1)
                }
                // The swap, then the removal: r's place empties (r may be p or q, with 100).
                const int emptied = r == p ? j : r == q ? i : gone;
                const int nextRest = hundred ? 0 : std::min(engine::kHundredRestMoves, rest + 1);
                const Reached k = reachedAfter(shape, before, at, {p, q}, i, j, r, nextRest);
                if (!reached.insert(k).second) {
                    continue;
                }
                ++reachedNow_;
                if (failed_.contains(k)) {
                    continue;
                }
                Child child{
                    cur,      nextRest, score(makers, r, hundred), static_cast<std::uint32_t>(head),
                    {{p, q}}, k};
                std::swap(child.cells[static_cast<std::size_t>(a)],
                          child.cells[static_cast<std::size_t>(b)]);
                child.cells[static_cast<std::size_t>(
                    shape.cell[static_cast<std::size_t>(emptied)])] = 0;
                if (analyse(child.cells, child.rest).reason != Reason::None ||
                    (count - 1 >= kRelaxedFewest &&
                     relaxedLost(child.cells, child.rest, k.tiles))) {
                    failed_.insert(k);
                    continue;
                }
                children.push_back(child);
                ++waiting_;
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const Child& x, const Child& y) { return x.score > y.score; });
        // The arrangements are needed no more once each outcome has its line.
        for (Child& child : children) {
            const Move removal = child.moves.back();
            child.moves.clear();
            swapsTo(queue, child.from, child.moves);
            child.moves.push_back(removal);
            moveCount_ += child.moves.size();
        }
        queued_ -= queue.size();
        std::vector<Node>().swap(queue);
        seen = Seen();
        reachedNow_ -= reached.size();
        std::unordered_set<Reached, ReachedHash>().swap(reached);
        bool won = false;
        for (const Child& child : children) {
            const std::size_t mark = line.size();
            line.insert(line.end(), child.moves.begin(), child.moves.end());
            if (win(child.cells, child.rest, count - 1, line)) {
                won = true;
                break;
            }
            line.resize(mark);
            if (halted_) {
                break;
            }
            failed_.insert(child.reached);
        }
        for (const Child& child : children) {
            moveCount_ -= child.moves.size();
        }
        waiting_ -= children.size();
        return won;
    }

    const std::function<bool()>& spent_;
    std::size_t maxBytes_;
    std::size_t width_ = kFirstWidth;
    bool halted_ = false;
    std::size_t queued_ = 0;     // arrangements in the queue
    std::size_t waiting_ = 0;    // outcomes not yet tried, on every level of the search
    std::size_t moveCount_ = 0;  // the moves of their lines
    std::size_t reachedNow_ = 0; // outcomes told apart in the queue being searched
    std::array<std::array<std::uint64_t, 100>, 101> zobrist_{};
    std::unordered_set<Reached, ReachedHash> failed_;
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

bool findEndgameWin(const Position& position, const std::function<bool()>& spent,
                    std::size_t maxBytes, std::vector<Move>& line) {
    line.clear();
    if (position.tileCount() > kEndgameSearchTiles) {
        return false;
    }
    WinSearch search(spent, maxBytes);
    return search.run(position, line);
}

} // namespace solver::detail
