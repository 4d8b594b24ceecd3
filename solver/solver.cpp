// The search for a winning line: on 16 tiles or fewer, the endgame search (endgame.cpp), which
// decides the position unless its budget or memory runs out, and the endgame's search for a
// win among the removals that free swaps lead to (endgame.cpp); then a depth-first search that
// keeps a finishing reserve of multiples of 10 aside, then a search that plays plans of the game
// on the set of tiles with pairs brought together by free swaps, then the relaxed game's search
// (whose loss proves the position lost), a guided depth-first search with restarts, and a
// complete search (swaps included) that proves a position lost when it runs out of positions.
#include "solver.h"

#include "endgame.h"
#include "facts.h"
#include "relaxed.h"
#include "tidy.h"

#include <algorithm>
#include <bitset>
#include <cassert>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace solver {

namespace {

constexpr std::uint8_t kAbsent = 255;

using detail::luby;
using detail::splitMix;

// Zobrist keys: one per tile and cell, one per rest value.
struct Keys {
    std::array<std::array<std::uint64_t, 100>, 101> tileCell{};
    std::array<std::uint64_t, 4> rest{};
    Keys() {
        std::uint64_t x = 0x51ED5EED;
        for (auto& row : tileCell) {
            for (auto& k : row) {
                k = splitMix(x);
            }
        }
        for (auto& k : rest) {
            k = splitMix(x);
        }
    }
};

const Keys& keys() {
    static const Keys k;
    return k;
}

int resultOf(int p, int q) {
    const int raw = p + q;
    return raw > 100 ? raw - 100 : raw;
}

// The position as the search changes it, move by move.
struct State {
    std::array<std::uint8_t, 100> cell{};
    std::array<std::uint8_t, 101> at{}; // cell of each tile, kAbsent when removed
    int count = 0;
    int rest = 3;
    std::uint64_t hash = 0;

    explicit State(const Position& p) {
        at.fill(kAbsent);
        cell = p.cells;
        rest = std::clamp(p.hundredRest, 0, 3);
        hash = keys().rest[static_cast<std::size_t>(rest)];
        for (int c = 0; c < 100; ++c) {
            const int t = cell[static_cast<std::size_t>(c)];
            if (t != 0) {
                at[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(c);
                hash ^= keys().tileCell[static_cast<std::size_t>(t)][static_cast<std::size_t>(c)];
                ++count;
            }
        }
    }
    bool has(int t) const { return at[static_cast<std::size_t>(t)] != kAbsent; }
    int cellOf(int t) const { return at[static_cast<std::size_t>(t)]; }
    bool clickable(int t) const { return t != 100 || rest >= 3; }
};

enum class Outcome { Swap, Removal, Win };

struct Undo {
    int p = 0;
    int q = 0;
    int removed = 0; // 0 when nothing was removed
    int removedCell = 0;
    int oldRest = 0;
};

void swapTiles(State& s, int p, int q) {
    const auto& k = keys().tileCell;
    const int cp = s.cellOf(p);
    const int cq = s.cellOf(q);
    s.hash ^= k[static_cast<std::size_t>(p)][static_cast<std::size_t>(cp)] ^
              k[static_cast<std::size_t>(q)][static_cast<std::size_t>(cq)] ^
              k[static_cast<std::size_t>(p)][static_cast<std::size_t>(cq)] ^
              k[static_cast<std::size_t>(q)][static_cast<std::size_t>(cp)];
    s.cell[static_cast<std::size_t>(cp)] = static_cast<std::uint8_t>(q);
    s.cell[static_cast<std::size_t>(cq)] = static_cast<std::uint8_t>(p);
    s.at[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(cq);
    s.at[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>(cp);
}

void setRest(State& s, int rest) {
    s.hash ^=
        keys().rest[static_cast<std::size_t>(s.rest)] ^ keys().rest[static_cast<std::size_t>(rest)];
    s.rest = rest;
}

// A move as the game's rules make it (the line found is replayed by the game itself).
Outcome apply(State& s, int p, int q, Undo& u) {
    u = Undo{p, q, 0, 0, s.rest};
    swapTiles(s, p, q);
    const int r = resultOf(p, q);
    if (s.count == 2 && r == 100) {
        return Outcome::Win;
    }
    if (!s.has(r)) {
        return Outcome::Swap;
    }
    const int c = s.cellOf(r);
    s.hash ^= keys().tileCell[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    s.cell[static_cast<std::size_t>(c)] = 0;
    s.at[static_cast<std::size_t>(r)] = kAbsent;
    --s.count;
    u.removed = r;
    u.removedCell = c;
    setRest(s, p == 100 || q == 100 ? 0 : std::min(3, s.rest + 1));
    return Outcome::Removal;
}

void undo(State& s, const Undo& u) {
    if (u.removed != 0) {
        s.cell[static_cast<std::size_t>(u.removedCell)] = static_cast<std::uint8_t>(u.removed);
        s.at[static_cast<std::size_t>(u.removed)] = static_cast<std::uint8_t>(u.removedCell);
        s.hash ^= keys().tileCell[static_cast<std::size_t>(u.removed)]
                                 [static_cast<std::size_t>(u.removedCell)];
        ++s.count;
        setRest(s, u.oldRest);
    }
    swapTiles(s, u.p, u.q);
}

// ---- Budget -------------------------------------------------------------------------------

class Limits {
public:
    Limits(const Budget& b, std::stop_token stop)
        : start_(std::chrono::steady_clock::now()), deadline_(start_ + b.time), nodes_(b.nodes),
          stop_(std::move(stop)) {}

    // True when the search must end; the clock and the stop flag are read every 256 nodes.
    bool spent() {
        if (out_) {
            return true;
        }
        if (++used_ >= nodes_) {
            out_ = true;
        } else if ((used_ & 255) == 0) {
            if (stop_.stop_requested()) {
                out_ = cancelled_ = true;
            } else if (std::chrono::steady_clock::now() >= deadline_) {
                out_ = true;
            }
        }
        return out_;
    }
    bool out() const { return out_; }
    bool stopRequested() const { return stop_.stop_requested(); }
    bool cancelled() const { return cancelled_; }
    std::uint64_t used() const { return used_; }
    std::chrono::steady_clock::time_point start() const { return start_; }
    // Part of the budget left, 0..1, by time and by nodes.
    double left() const {
        const auto now = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double>(deadline_ - now).count() /
                         std::max(1e-9, std::chrono::duration<double>(deadline_ - start_).count());
        const double n = 1.0 - static_cast<double>(used_) /
                                   static_cast<double>(std::max<std::uint64_t>(1, nodes_));
        return std::min(t, n);
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t nodes_;
    std::uint64_t used_ = 0;
    std::stop_token stop_;
    bool out_ = false;
    bool cancelled_ = false;
};

// ---- Moves and their order ------------------------------------------------------------------

struct Candidate {
    int p = 0;
    int q = 0;
    bool removes = false;
    std::int64_t score = 0;
};

// How many tiles stand in each row and column, and whether a tile would be left alone in both.
struct Lines {
    std::array<int, 10> rows{};
    std::array<int, 10> columns{};
    explicit Lines(const State& s) {
        for (int c = 0; c < 100; ++c) {
            if (s.cell[static_cast<std::size_t>(c)] != 0) {
                ++rows[static_cast<std::size_t>(c / 10)];
                ++columns[static_cast<std::size_t>(c % 10)];
            }
        }
    }
};

// Tiles that removing the tile in `cell` leaves alone in their row and column for good.
int strandedBy(const State& s, const Lines& lines, int cell) {
    const int row = cell / 10;
    const int column = cell % 10;
    int stranded = 0;
    if (lines.rows[static_cast<std::size_t>(row)] == 2) {
        for (int c = row * 10; c < row * 10 + 10; ++c) {
            if (c != cell && s.cell[static_cast<std::size_t>(c)] != 0 &&
                lines.columns[static_cast<std::size_t>(c % 10)] == 1) {
                ++stranded;
            }
        }
    }
    if (lines.columns[static_cast<std::size_t>(column)] == 2) {
        for (int c = column; c < 100; c += 10) {
            if (c != cell && s.cell[static_cast<std::size_t>(c)] != 0 &&
                lines.rows[static_cast<std::size_t>(c / 10)] == 1) {
                ++stranded;
            }
        }
    }
    return stranded;
}

// Search settings, chosen by measurement (the benchmark's solver figures).
constexpr int kEndgameTiles = 14;             // from here on a small complete search takes over
constexpr std::uint64_t kEndgameNodes = 2000; // per pass of that search
constexpr std::size_t kTargetChoice = 3;      // a restart aims at one of the 3 lowest final pairs
constexpr int kCompleteTiles = 30;            // above this the complete search is hopeless
constexpr double kRelaxedShare = 0.3;         // the relaxed game stops with 30 % of the budget left
constexpr std::uint64_t kRelaxedNodes = 200'000;
constexpr int kRelaxedTiles = 40;
constexpr std::size_t kRelaxedBytes = 32u << 20;
constexpr std::uint64_t kRootPassNodes = 200'000; // per limited pass of the root's complete search
constexpr double kEndgameFirstShare = 0.98; // the endgame search's first pass stops at 98 % left
constexpr double kEndgameWinShare = 0.2;    // the search for an endgame's win, at 20 % left

// The player's moves from the state, best first. Moves that remove tile 100 before the last
// three tiles are left out (they lose, see facts.cpp), and so are removals of the two tiles of
// `target` (the pair the line aims to end with, 0 for none); swaps that remove nothing come only
// when `swaps` is set, after every removal.
//
// The order: the highest result first. Building the board up in reverse, every tile removed must
// be a sum of two tiles still there, and the small tiles are the sums' common parts (1 + n - 1
// makes any n): keeping them, with a small final pair such as 1 and 99, keeps most tiles
// removable to the end. Tile 100 goes to the tiles nothing else can remove, and a move that
// leaves a tile alone in its row and column (where no pair can ever reach it) comes late.
void collectMoves(const State& s, const detail::Analysis& a, bool swaps, int target,
                  std::uint64_t& rng, std::vector<Candidate>& out) {
    out.clear();
    const Lines lines(s);
    auto consider = [&](int p, int q) {
        if (!s.clickable(p) || !s.clickable(q)) {
            return;
        }
        const int r = resultOf(p, q);
        if (s.count == 2) {
            if (r == 100) {
                out.push_back({p, q, true, std::int64_t{1} << 40});
            }
            return;
        }
        if (!s.has(r)) {
            if (swaps) {
                out.push_back(
                    {p, q, false,
                     -(std::int64_t{1} << 40) + static_cast<std::int64_t>(splitMix(rng) & 0xFFFF)});
            }
            return;
        }
        if (r == 100 && s.count > 3) {
            return;
        }
        if (target != 0 && s.count > 3 && (r == target || r == 100 - target)) {
            return;
        }
        std::int64_t score = static_cast<std::int64_t>(splitMix(rng) & 0x3FF) + 1000 * r;
        const bool unproducible = a.unproducible.test(static_cast<std::size_t>(r % 100));
        if (p == 100 || q == 100) {
            score += unproducible ? 40'000 : -20'000;
        } else if (unproducible) {
            score += 40'000;
        }
        if (a.finalCandidates.test(static_cast<std::size_t>(r % 100)) && s.count > 3) {
            score -= 3'000;
        }
        score -= 30'000 * strandedBy(s, lines, s.cellOf(r));
        out.push_back({p, q, true, score});
    };
    for (int line = 0; line < 10; ++line) {
        std::array<int, 10> inRow{};
        std::array<int, 10> inColumn{};
        int rowCount = 0;
        int columnCount = 0;
        for (int i = 0; i < 10; ++i) {
            if (const int t = s.cell[static_cast<std::size_t>(line * 10 + i)]; t != 0) {
                inRow[static_cast<std::size_t>(rowCount++)] = t;
            }
            if (const int t = s.cell[static_cast<std::size_t>(i * 10 + line)]; t != 0) {
                inColumn[static_cast<std::size_t>(columnCount++)] = t;
            }
        }
        for (int i = 0; i < rowCount; ++i) {
            for (int j = i + 1; j < rowCount; ++j) {
                consider(inRow[static_cast<std::size_t>(i)], inRow[static_cast<std::size_t>(j)]);
            }
        }
        for (int i = 0; i < columnCount; ++i) {
            for (int j = i + 1; j < columnCount; ++j) {
                consider(inColumn[static_cast<std::size_t>(i)],
                         inColumn[static_cast<std::size_t>(j)]);
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Candidate& x, const Candidate& y) {
        return x.score != y.score ? x.score > y.score : (x.p != y.p ? x.p < y.p : x.q < y.q);
    });
}

// ---- Guided search --------------------------------------------------------------------------

// Positions from which the guided search found no win: a fixed-size table of hash keys. A
// collision only costs a missed line, never a wrong answer (lines are replayed by the rules, and
// nothing is proven from this table).
class FailedTable {
public:
    static constexpr std::size_t kEntries = std::size_t{1} << 21; // 16 MiB
    // Zeroed by calloc: a block this large comes fresh from the system, already zero, so only
    // the pages the search touches cost anything.
    FailedTable()
        : keys_(static_cast<std::uint64_t*>(std::calloc(kEntries, sizeof(std::uint64_t)))) {
        if (!keys_) {
            throw std::bad_alloc();
        }
    }
    bool has(std::uint64_t h) const { return keys_.get()[h & (kEntries - 1)] == (h | 1); }
    void add(std::uint64_t h) { keys_.get()[h & (kEntries - 1)] = h | 1; }

private:
    struct Free {
        void operator()(std::uint64_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint64_t, Free> keys_;
};

// ---- Complete search ------------------------------------------------------------------------

// Every position the complete search has entered, stored exactly (the cells and the rest), so
// that "no position left" is a proof. Its memory is capped; when full the search gives up.
class ExactSet {
public:
    explicit ExactSet(std::size_t maxBytes) : maxBytes_(maxBytes) { slots_.assign(1u << 12, 0); }

    // Adds the state; false when it was there already. `full` is set when memory ran out.
    bool insert(const State& s, bool& full) {
        std::array<std::uint8_t, 118> key{};
        const std::size_t len = encode(s, key);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hashOf(key.data(), len) & mask;
        while (slots_[i] != 0) {
            const std::size_t at = slots_[i] - 1;
            if (arena_[at] == len &&
                std::equal(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(len),
                           arena_.begin() + static_cast<std::ptrdiff_t>(at + 1))) {
                return false;
            }
            i = (i + 1) & mask;
        }
        // Growth is planned so that the old and the new storage together stay within the cap.
        const std::size_t need = arena_.size() + len + 1;
        if (need > arena_.capacity()) {
            const std::size_t wanted =
                std::max({need, 2 * arena_.capacity(), std::size_t{1} << 16});
            if (arena_.capacity() + wanted + slotBytes() > maxBytes_ || need >= 0xFFFFFFFFu) {
                full = true;
                return true;
            }
            arena_.reserve(wanted);
        }
        if ((used_ + 1) * 2 > slots_.size() && arena_.capacity() + 3 * slotBytes() > maxBytes_) {
            full = true;
            return true;
        }
        slots_[i] = static_cast<std::uint32_t>(arena_.size() + 1);
        arena_.push_back(static_cast<std::uint8_t>(len));
        arena_.insert(arena_.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(len));
        if (++used_ * 2 > slots_.size()) {
            grow();
        }
        return true;
    }
    std::size_t slotBytes() const { return slots_.capacity() * sizeof(std::uint32_t); }
    std::size_t bytes() const {
        return arena_.capacity() + slots_.capacity() * sizeof(std::uint32_t);
    }

private:
    // The occupied cells as a bit mask, then their tiles in cell order, then the rest.
    static std::size_t encode(const State& s, std::array<std::uint8_t, 118>& key) {
        std::size_t len = 13;
        for (int c = 0; c < 100; ++c) {
            if (const int t = s.cell[static_cast<std::size_t>(c)]; t != 0) {
                key[static_cast<std::size_t>(c / 8)] |= static_cast<std::uint8_t>(1u << (c % 8));
                key[len++] = static_cast<std::uint8_t>(t);
            }
        }
        key[len++] = static_cast<std::uint8_t>(s.rest);
        return len;
    }
    static std::uint64_t hashOf(const std::uint8_t* key, std::size_t len) {
        std::uint64_t h = 1469598103934665603ULL;
        for (std::size_t k = 0; k < len; ++k) {
            h = (h ^ key[k]) * 1099511628211ULL;
        }
        return h ^ (h >> 29);
    }
    void grow() {
        std::vector<std::uint32_t> old = std::move(slots_);
        slots_.assign(old.size() * 2, 0);
        for (const std::uint32_t slot : old) {
            if (slot != 0) {
                place(slot);
            }
        }
    }
    void place(std::uint32_t slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hashOf(&arena_[slot], arena_[slot - 1]) & mask;
        while (slots_[i] != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }

    std::size_t maxBytes_;
    std::vector<std::uint8_t> arena_;
    std::vector<std::uint32_t> slots_;
    std::size_t used_ = 0;
};

} // namespace

namespace {

constexpr std::size_t kAnySwaps = ~std::size_t{0};
// The complete search's share of the memory: the rest holds the guided search's table and its
// frames of moves.
constexpr std::size_t kExactBytes =
    kSearchMemoryBytes - FailedTable::kEntries * sizeof(std::uint64_t) - (4u << 20);

// A depth-first search without recursion (lines with swaps can be long), in one of two modes:
// guided (moves that remove a tile, a node limit for restarts, failures remembered by hash) or
// complete (every move, swaps included, each position entered once and stored exactly).
class Search {
public:
    enum class Result { Won, Exhausted, Halted };

    Search(State& s, Limits& limits) : s_(s), limits_(limits) {}

    void guided(FailedTable* failed, int target) {
        failed_ = failed;
        target_ = target;
    }
    // `swapLimit`: how many swaps that remove nothing a line may hold (a limited search proves
    // nothing when it fails).
    void complete(ExactSet* seen, std::size_t maxBytes, std::size_t swapLimit) {
        seen_ = seen;
        maxBytes_ = maxBytes;
        swapLimit_ = swapLimit;
    }

    Result run(std::uint64_t seed, std::uint64_t nodeLimit, std::vector<Move>& line) {
        rng_ = seed;
        stopAt_ = nodeLimit == 0 ? ~std::uint64_t{0} : limits_.used() + nodeLimit;
        line.clear();
        depth_ = 0;
        deepest_.clear();
        line_ = &line;
        const Result r = walk(line);
        line_ = nullptr;
        unwind(line);
        return r;
    }
    std::size_t frameBytes() const { return frameBytes_; }
    // The longest line the last run entered.
    const std::vector<Move>& deepest() const { return deepest_; }

private:
    struct Frame {
        std::vector<Candidate> moves;
        std::size_t next = 0;
        Undo undo;
    };

    bool halted() const { return limits_.out() || limits_.used() >= stopAt_ || full_; }

    Result walk(std::vector<Move>& line) {
        if (!enter()) {
            return halted() ? Result::Halted : Result::Exhausted;
        }
        while (depth_ > 0) {
            if (halted()) {
                return Result::Halted;
            }
            Frame& f = frames_[depth_ - 1];
            if (f.next == f.moves.size()) {
                if (failed_ != nullptr) {
                    failed_->add(failedKey());
                }
                if (--depth_ > 0) {
                    undo(s_, frames_[depth_ - 1].undo);
                    line.pop_back();
                }
                continue;
            }
            const Candidate m = f.moves[f.next++];
            line.push_back({m.p, m.q});
            if (apply(s_, m.p, m.q, f.undo) == Outcome::Win) {
                undo(s_, f.undo);
                return Result::Won;
            }
            if (failed_ != nullptr && s_.count <= kEndgameTiles) {
                // The last tiles are settled by a small complete search, swaps included.
                if (endgame(line)) {
                    undo(s_, f.undo);
                    return Result::Won;
                }
                undo(s_, f.undo);
                line.pop_back();
                continue;
            }
            if (!enter()) {
                undo(s_, f.undo);
                line.pop_back();
            }
        }
        return halted() ? Result::Halted : Result::Exhausted;
    }

    bool endgame(std::vector<Move>& line);

    // Opens a frame for the current state; false when it is not worth entering.
    bool enter() {
        if (limits_.spent() || limits_.used() >= stopAt_) {
            return false;
        }
        if (failed_ != nullptr && failed_->has(failedKey())) {
            return false;
        }
        if (seen_ != nullptr && (!seen_->insert(s_, full_) || full_)) {
            return false;
        }
        const detail::Analysis a = detail::analyse(s_.cell, s_.rest);
        if (a.reason != Reason::None) {
            if (failed_ != nullptr) {
                failed_->add(failedKey());
            }
            return false;
        }
        if (frames_.size() == depth_) {
            frames_.emplace_back();
        }
        Frame& f = frames_[depth_];
        const std::size_t before = f.moves.capacity();
        collectMoves(s_, a, swapLimit_ > 0 && swapsOnPath() < swapLimit_, target_, rng_, f.moves);
        frameBytes_ += (f.moves.capacity() - before) * sizeof(Candidate);
        if (seen_ != nullptr && frameBytes_ + seen_->bytes() > maxBytes_) {
            full_ = true;
            return false;
        }
        f.next = 0;
        ++depth_;
        if (depth_ > deepest_.size() + 1 && line_ != nullptr) {
            deepest_ = *line_;
        }
        return true;
    }

    // A failure holds for the pair aimed at: the same position may be won aiming at another.
    std::uint64_t failedKey() const {
        std::uint64_t salt = static_cast<std::uint64_t>(target_);
        return s_.hash ^ (target_ == 0 ? 0 : splitMix(salt));
    }

    std::size_t swapsOnPath() const {
        if (swapLimit_ == kAnySwaps) {
            return 0;
        }
        std::size_t swaps = 0;
        for (std::size_t d = 0; d + 1 < depth_ + 1 && d < depth_; ++d) {
            swaps += frames_[d].undo.removed == 0 ? 1 : 0;
        }
        return swaps;
    }

    // Takes the state back to where the search began.
    void unwind(std::vector<Move>& line) {
        while (depth_ > 1) {
            --depth_;
            undo(s_, frames_[depth_ - 1].undo);
        }
        depth_ = 0;
        (void)line;
    }

    State& s_;
    Limits& limits_;
    FailedTable* failed_ = nullptr;
    ExactSet* seen_ = nullptr;
    std::size_t maxBytes_ = 0;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    std::size_t frameBytes_ = 0;
    int target_ = 0;
    std::size_t swapLimit_ = 0;
    std::vector<Move>* line_ = nullptr;
    std::vector<Move> deepest_;
    std::uint64_t rng_ = 0;
    std::uint64_t stopAt_ = 0;
    bool full_ = false;
};

// Settles a small position: lines of removals only first (so that a line without swaps is
// found where there is one), then lines with a few swaps, then every line, which proves the
// position lost when it runs out. Each pass may use its share of `nodes` (0: no limit).
Search::Result settle(State& s, Limits& limits, std::uint64_t seed, std::uint64_t passNodes,
                      std::uint64_t finalNodes, std::vector<Move>& line) {
    for (const std::size_t swapLimit :
         {std::size_t{0}, std::size_t{2}, std::size_t{6}, kAnySwaps}) {
        ExactSet seen(swapLimit == kAnySwaps ? kExactBytes : kExactBytes / 4);
        Search exact(s, limits);
        exact.complete(&seen, swapLimit == kAnySwaps ? kExactBytes : kExactBytes / 4, swapLimit);
        const std::uint64_t share = swapLimit == kAnySwaps ? finalNodes : passNodes;
        const Search::Result r = exact.run(seed, share, line);
        if (r == Search::Result::Won) {
            return r;
        }
        if (swapLimit == kAnySwaps) {
            return r;
        }
        if (limits.out()) {
            return Search::Result::Halted;
        }
    }
    return Search::Result::Halted;
}

bool Search::endgame(std::vector<Move>& line) {
    if (failed_->has(failedKey()) || limits_.spent()) {
        return false;
    }
    std::vector<Move> tail;
    if (settle(s_, limits_, rng_, kEndgameNodes, kEndgameNodes, tail) == Result::Won) {
        line.insert(line.end(), tail.begin(), tail.end());
        return true;
    }
    failed_->add(failedKey());
    return false;
}

// Restart lengths: luby(i) times kRestartNodes.
constexpr std::uint64_t kRestartNodes = 3000;

// ---- Reserve search -------------------------------------------------------------------------

// Tiles by number, 0..100.
using TileSet = std::bitset<101>;

// A reserve that can finish the game on its own: tile 100 and the other multiples of 10 that
// share its column (or its row, whichever holds more). Sums of multiples of 10 stay multiples of
// 10 and tiles of one line always meet, so the reserve alone clears down to a final three such
// as {100, 10, 90}. Empty when that line holds no pair b, 100 - b besides tile 100.
TileSet reserveOf(const State& s) {
    TileSet best;
    if (!s.has(100)) {
        return best;
    }
    const int home = s.cellOf(100);
    for (const bool column : {true, false}) {
        TileSet set;
        for (int i = 0; i < 10; ++i) {
            const int c = column ? i * 10 + home % 10 : home / 10 * 10 + i;
            const int t = s.cell[static_cast<std::size_t>(c)];
            if (t != 0 && t % 10 == 0) {
                set.set(static_cast<std::size_t>(t));
            }
        }
        bool pair = false;
        for (int b = 10; b < 50; b += 10) {
            pair = pair || (set.test(static_cast<std::size_t>(b)) &&
                            set.test(static_cast<std::size_t>(100 - b)));
        }
        if (pair && set.count() > best.count()) {
            best = set;
        }
    }
    return best;
}

using detail::Counts;
using detail::forEach;

// Search settings, chosen by measurement (nodes to a win from the fresh board, 32 seeds; the
// restart length again by time over seeds 1-150: shorter restarts take fewer nodes, but more of
// them near the full board, where a node costs most, so no less time).
constexpr std::uint64_t kReserveRestartNodes = 400; // a restart with new ties this often
constexpr std::uint64_t kReserveEndNodes = 3000;    // for the reserve's own finish
constexpr double kReserveShare = 0.5;               // it stops with half of the budget left,
constexpr std::uint64_t kReserveNodes = 100'000;    // or after this many nodes on a full board,
constexpr std::uint64_t kReserveNodesLater = 5'000; // and this many later (the routed search
                                                    // wins those positions sooner)
constexpr std::int64_t kMixedPenalty = 20'000;      // a move that picks a reserve tile
constexpr std::int64_t kPerMaker = 2'000;           // per pair that can still make the result

// A depth-first search over removals that never remove a reserve tile, until one other tile at
// most is left; then a complete search over removals alone (so a line without swaps) finishes
// with the reserve. The others are removed by pairs of others, or (late, as they move the
// reserve tile out of its line) by a reserve tile with an other: x + 10j makes every tile of x's
// last digit, and 100 + x removes x. Order: the removal whose tile fewest pairs can still make
// first (it may soon be made by none), and none that leaves a tile alone in its row and column.
// A position with more than one tile that no pair can make any more is given up. Failures are
// remembered by hash (a collision only costs a missed line), and restarts change the ties.
class ReserveSearch {
public:
    ReserveSearch(State& s, Limits& limits, FailedTable& failed, const TileSet& reserve)
        : s_(s), limits_(limits), failed_(failed), reserve_(reserve),
          reserveCount_(static_cast<int>(reserve.count())) {
        for (int t = 0; t <= 100; ++t) {
            free_[static_cast<std::size_t>(t)] = !reserve.test(static_cast<std::size_t>(t));
        }
        for (int t = 10; t <= 100; t += 10) {
            if (reserve.test(static_cast<std::size_t>(t))) {
                reserveMask_.set(static_cast<std::size_t>(t % 100));
            }
        }
        std::uint64_t salt = 0xC0FFEE;
        salt_ = splitMix(salt);
    }

    // True with the line (appended to `line`) when a win was found within `nodeLimit` nodes.
    bool run(std::uint64_t seed, std::uint64_t nodeLimit, std::vector<Move>& line) {
        rng_ = seed;
        stopAt_ = limits_.used() + nodeLimit;
        halted_ = false;
        return dfs(line);
    }

private:
    static constexpr int kLastOthers = 1;

    bool isFree(int t) const { return free_[static_cast<std::size_t>(t)]; }
    // Failures here hold for this search's restricted moves only: a key of its own.
    std::uint64_t key() const { return s_.hash ^ salt_; }

    bool finish(std::vector<Move>& line) {
        std::vector<Move> tail;
        ExactSet seen(kExactBytes / 8);
        Search exact(s_, limits_);
        exact.complete(&seen, kExactBytes / 8, 0);
        if (exact.run(rng_, kReserveEndNodes, tail) == Search::Result::Won) {
            line.insert(line.end(), tail.begin(), tail.end());
            return true;
        }
        if (!limits_.out()) {
            failed_.add(key());
        }
        return false;
    }

    bool dfs(std::vector<Move>& line) {
        if (limits_.spent() || limits_.used() >= stopAt_) {
            halted_ = true;
            return false;
        }
        if (failed_.has(key())) {
            return false;
        }
        if (s_.count - reserveCount_ <= kLastOthers) {
            return finish(line);
        }
        // How many pairs that can still meet make each other tile: two others of one
        // component, or an other of the same last digit with the reserve's multiple of 10.
        // Each pair is counted from both of its tiles, so the counts are doubled.
        const detail::Components comps = detail::components(s_.cell);
        Counts makers;
        detail::TileMask others;
        for (int k = 0; k < comps.count; ++k) {
            const detail::TileMask group = comps.tiles[static_cast<std::size_t>(k)] & ~reserveMask_;
            others |= group;
            forEach(group, [&](int p) {
                detail::TileMask rest = group;
                rest.reset(static_cast<std::size_t>(p));
                makers.add(rest.rotated(p));
            });
        }
        forEach(reserveMask_, [&](int m) {
            if (m != 0) {
                makers.add(others.rotated(m));
                makers.add(others.rotated(m));
            }
        });
        if ((others & ~makers.any()).count() > kLastOthers) {
            failed_.add(key());
            return false;
        }
        std::array<std::uint8_t, 100> made{};
        forEach(others, [&](int v) {
            made[static_cast<std::size_t>(v)] =
                static_cast<std::uint8_t>(std::min(makers.at(v) / 2, 20));
        });
        const Lines lines(s_);
        if (buffers_.size() <= depth_) {
            buffers_.emplace_back();
        }
        std::vector<Candidate>& moves = buffers_[depth_];
        moves.clear();
        auto consider = [&](int p, int q) {
            const int r = resultOf(p, q);
            if (!s_.has(r) || !isFree(r)) {
                return;
            }
            const bool mixed = !isFree(p) || !isFree(q);
            if (mixed && (!s_.clickable(p) || !s_.clickable(q))) {
                return;
            }
            std::int64_t score = static_cast<std::int64_t>(splitMix(rng_) & 0x3FF);
            score -= mixed ? kMixedPenalty : 0;
            score -= kPerMaker * made[static_cast<std::size_t>(r % 100)];
            score -= 100'000 * strandedBy(s_, lines, s_.cellOf(r));
            moves.push_back({p, q, true, score});
        };
        for (int l = 0; l < 10; ++l) {
            for (int i = 0; i < 10; ++i) {
                const int a = s_.cell[static_cast<std::size_t>(l * 10 + i)];
                const int b = s_.cell[static_cast<std::size_t>(i * 10 + l)];
                for (int j = i + 1; j < 10; ++j) {
                    const int c = s_.cell[static_cast<std::size_t>(l * 10 + j)];
                    const int d = s_.cell[static_cast<std::size_t>(j * 10 + l)];
                    if (a != 0 && c != 0) {
                        consider(a, c);
                    }
                    if (b != 0 && d != 0) {
                        consider(b, d);
                    }
                }
            }
        }
        // Best first; a restart rarely tries more than the first few, so each is picked when
        // its turn comes rather than all sorted.
        const auto better = [](const Candidate& x, const Candidate& y) {
            return x.score != y.score ? x.score > y.score : (x.p != y.p ? x.p < y.p : x.q < y.q);
        };
        for (std::size_t i = 0; i < moves.size(); ++i) {
            auto best = moves.begin() + static_cast<std::ptrdiff_t>(i);
            for (auto it = best + 1; it != moves.end(); ++it) {
                if (better(*it, *best)) {
                    best = it;
                }
            }
            std::iter_swap(moves.begin() + static_cast<std::ptrdiff_t>(i), best);
            const Candidate m = moves[i];
            Undo u;
            apply(s_, m.p, m.q, u);
            line.push_back({m.p, m.q});
            ++depth_;
            const bool won = dfs(line);
            --depth_;
            undo(s_, u);
            if (won) {
                return true;
            }
            line.pop_back();
            if (halted_) {
                return false;
            }
        }
        failed_.add(key());
        return false;
    }

    State& s_;
    Limits& limits_;
    FailedTable& failed_;
    TileSet reserve_;
    detail::TileMask reserveMask_;
    std::array<bool, 101> free_{};
    int reserveCount_;
    std::uint64_t salt_ = 0;
    std::uint64_t rng_ = 0;
    std::uint64_t stopAt_ = 0;
    bool halted_ = false;
    std::size_t depth_ = 0;
    // The moves of each depth, kept for reuse. A deque, so that a deeper level's new buffer
    // never moves the buffers that the levels above it are still walking through.
    std::deque<std::vector<Candidate>> buffers_;
};

// ---- Routed search --------------------------------------------------------------------------

// Search settings, chosen by measurement (the benchmark's positions after k random moves).
constexpr std::uint64_t kRoutedRestartNodes = 600;  // a restart with new ties (Luby's lengths)
constexpr double kRoutedShare = 0.5;                // it stops with half of the budget left
constexpr int kRouteSwaps = 6;                      // the longest path of free swaps tried
constexpr std::int64_t kRoutePenalty = 1'500;       // a pair that must be brought together first
constexpr int kPlanTiles = 30;                      // the relaxed game's search, at most this many
constexpr std::uint64_t kPlanNodes = 20'000;        // tiles, for this many nodes,
constexpr std::size_t kPlanBytes = 8u << 20;        // and this much memory
constexpr int kPlanTries = 16;                      // tries to build a plan backwards
constexpr std::size_t kLookAhead = 8;               // later removals a plan may take first
constexpr int kRoutedEndgame = 8;                   // tiles left to the small complete search,
constexpr std::uint64_t kRoutedEndgameNodes = 2000; // for this many nodes per pass

// A depth-first search over removals by any two tiles of one component, not only two that share
// a line already: a pair apart is first brought into one line by swaps that remove nothing (a
// swap of a and b is free when the tile a + b is not on the board, so which swaps are free
// depends on the set of tiles alone). It plays plans of the game on the set of tiles
// (relaxed.cpp): built backwards from the game's end, or found by that game's search when few
// tiles are left. Each removal is made by any pair that makes it, pairs in line first, and the
// tile removed is first moved off a cell whose emptying would part the board; when none of its
// pairs can be brought together, a later removal of the plan comes first, or the position makes
// a plan of its own. Without a plan, the removal whose tile fewest pairs can still make comes
// first, pairs in line before pairs apart, tile 100 only for tiles no pair can make, none that
// leaves a tile alone in its row and column. The last few tiles go to the small complete search.
// Failures are remembered within a restart by the set of tiles, the occupied cells and the rest
// (the tiles' places within those cells are left to the routes); restarts change the ties and
// the plans. This wins the mid-game positions, where the tiles that could make a removal seldom
// stand in one line and the guided search, which only pairs tiles in line, loses its way.
class RoutedSearch {
public:
    RoutedSearch(State& s, Limits& limits, FailedTable& failed)
        : s_(s), limits_(limits), failed_(failed) {
        std::uint64_t salt = 0x5EA7C4;
        salt_ = splitMix(salt);
    }

    // True with the line (appended to `line`) when a win was found within `nodeLimit` nodes,
    // keeping the pair `target`, `100 - target` to the end (0: any pair).
    bool run(std::uint64_t seed, std::uint64_t nodeLimit, int target, std::vector<Move>& line) {
        rng_ = seed;
        std::uint64_t x = seed;
        runSalt_ = splitMix(x);
        target_ = target;
        stopAt_ = limits_.used() + nodeLimit;
        halted_ = false;
        const std::size_t start = line.size();
        const bool won = dfs(line);
        if (!won) {
            line.resize(start);
        }
        return won;
    }

private:
    static bool sameLine(int a, int b) { return a / 10 == b / 10 || a % 10 == b % 10; }

    bool free(int a, int b) const { return a != 100 && b != 100 && !s_.has(resultOf(a, b)); }

    // The set of tiles, the occupied cells, the rest and the pair aimed at.
    std::uint64_t key() const {
        const auto& k = keys().tileCell;
        std::uint64_t h = salt_ ^ keys().rest[static_cast<std::size_t>(s_.rest)];
        for (int c = 0; c < 100; ++c) {
            if (const int t = s_.cell[static_cast<std::size_t>(c)]; t != 0) {
                h ^= k[static_cast<std::size_t>(t)][0] ^ k[0][static_cast<std::size_t>(c)];
            }
        }
        std::uint64_t salt = static_cast<std::uint64_t>(target_) + 0x77;
        return h ^ splitMix(salt) ^ runSalt_;
    }

    // Brings p and q into one line by free swaps that move one of the two along the shortest
    // path of cells (each step to a cell of its row or column whose tile it may swap with
    // freely), at most `swaps` long; the swaps made are pushed onto `done` and `line`. A
    // shortest path never comes back to a cell, so each tile it meets is still the one there
    // at the start.
    bool route(int p, int q, int swaps, std::vector<Undo>& done, std::vector<Move>& line) {
        if (sameLine(s_.cellOf(p), s_.cellOf(q))) {
            return true;
        }
        std::array<std::uint8_t, 100> path{};
        int bestLength = swaps + 1;
        int bestMover = 0;
        std::array<std::uint8_t, 100> bestPath{};
        for (const int mover : {p, q}) {
            if (mover == 100) {
                continue; // tile 100 removes whatever it pairs with
            }
            const int other = mover == p ? q : p;
            const int goal = s_.cellOf(other);
            const int length = shortestPath(
                mover, other, other, bestLength - 1, [&](int to) { return sameLine(to, goal); },
                path);
            if (length > 0 && length < bestLength) {
                bestLength = length;
                bestMover = mover;
                bestPath = path;
            }
        }
        if (bestMover == 0) {
            return false;
        }
        walk(bestMover, bestPath, bestLength, done, line);
        return true;
    }

    // Moves `mover` along the first `length` cells of `path` by swapping it with the tile in
    // each; the swaps made are pushed onto `done` and `line`.
    void walk(int mover, const std::array<std::uint8_t, 100>& path, int length,
              std::vector<Undo>& done, std::vector<Move>& line) {
        for (int i = 0; i < length; ++i) {
            const int t = s_.cell[path[static_cast<std::size_t>(i)]];
            Undo u;
            apply(s_, mover, t, u);
            done.push_back(u);
            line.push_back({mover, t});
        }
    }

    // Takes back the swaps of `done`, last first.
    void undoAll(const std::vector<Undo>& done) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            undo(s_, *it);
        }
    }

    // The cells `mover` steps through, swapping freely with the tiles there (never `keep1` or
    // `keep2`), to reach a cell where `reached` holds, breadth first: their number (0 when none
    // within `limit`), and the cells in `path`.
    template <typename Goal>
    int shortestPath(int mover, int keep1, int keep2, int limit, Goal reached,
                     std::array<std::uint8_t, 100>& path) const {
        if (limit <= 0) {
            return 0;
        }
        std::array<std::uint8_t, 100> from{};
        std::array<std::int8_t, 100> steps{};
        steps.fill(-1);
        std::array<std::uint8_t, 100> queue{};
        std::size_t head = 0;
        std::size_t tail = 0;
        const int start = s_.cellOf(mover);
        steps[static_cast<std::size_t>(start)] = 0;
        queue[tail++] = static_cast<std::uint8_t>(start);
        while (head < tail) {
            const int c = queue[head++];
            const int d = steps[static_cast<std::size_t>(c)];
            if (d >= limit) {
                break;
            }
            for (int i = 0; i < 20; ++i) {
                const int to = i < 10 ? c / 10 * 10 + i : (i - 10) * 10 + c % 10;
                const int t = s_.cell[static_cast<std::size_t>(to)];
                if (steps[static_cast<std::size_t>(to)] >= 0 || t == 0 || t == keep1 ||
                    t == keep2 || !free(mover, t)) {
                    continue;
                }
                steps[static_cast<std::size_t>(to)] = static_cast<std::int8_t>(d + 1);
                from[static_cast<std::size_t>(to)] = static_cast<std::uint8_t>(c);
                if (reached(to)) {
                    const int length = d + 1;
                    for (int k = length - 1, at = to; k >= 0; --k) {
                        path[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(at);
                        at = from[static_cast<std::size_t>(at)];
                    }
                    return length;
                }
                queue[tail++] = static_cast<std::uint8_t>(to);
            }
        }
        return 0;
    }

    bool dfs(std::vector<Move>& line, const std::vector<int>* plan = nullptr,
             std::size_t next = 0) {
        if (limits_.spent() || limits_.used() >= stopAt_) {
            halted_ = true;
            return false;
        }
        if (s_.count == 2) {
            return finalPair(line);
        }
        const std::uint64_t k = key();
        if (failed_.has(k)) {
            return false;
        }
        const detail::Analysis a = detail::analyse(s_.cell, s_.rest);
        if (a.reason != Reason::None) {
            failed_.add(k);
            return false;
        }
        if (s_.count <= kRoutedEndgame) {
            // The last tiles: a small complete search, swaps included, on the cells as they are.
            std::vector<Move> tail;
            if (settle(s_, limits_, rng_, kRoutedEndgameNodes, kRoutedEndgameNodes, tail) ==
                Search::Result::Won) {
                line.insert(line.end(), tail.begin(), tail.end());
                return true;
            }
            if (limits_.out()) {
                halted_ = true;
                return false;
            }
            failed_.add(k);
            return false;
        }
        std::vector<int> own;
        if (plan == nullptr || next >= plan->size()) {
            plan = nullptr;
            if (!fresh(own)) {
                failed_.add(k);
                return false;
            }
            if (!own.empty()) {
                plan = &own;
                next = 0;
            }
        }
        if (plan != nullptr) {
            if (follow(line, *plan, next)) {
                return true;
            }
            if (halted_) {
                return false;
            }
            // The plan could not be played from here: one of this position's own.
            if (plan != &own && fresh(own) && !own.empty()) {
                if (follow(line, own, 0)) {
                    return true;
                }
                if (halted_) {
                    return false;
                }
            }
            failed_.add(k);
            return false;
        }
        const detail::Components comps = detail::components(s_.cell);
        // How many pairs of one component (neither of them 100) make each tile, doubled.
        const Counts makers = detail::pairSumCounts(comps.tiles.data(), comps.count);
        const Lines lines(s_);
        if (buffers_.size() <= depth_) {
            buffers_.emplace_back();
        }
        std::vector<Candidate>& moves = buffers_[depth_];
        moves.clear();
        const auto kept = [&](int r) {
            return target_ != 0 && (r == target_ || r == 100 - target_);
        };
        for (int g = 0; g < comps.count; ++g) {
            std::array<int, 100> tiles{};
            int n = 0;
            forEach(comps.tiles[static_cast<std::size_t>(g)],
                    [&](int v) { tiles[static_cast<std::size_t>(n++)] = v == 0 ? 100 : v; });
            for (int i = 0; i < n; ++i) {
                const int p = tiles[static_cast<std::size_t>(i)];
                for (int j = i + 1; j < n; ++j) {
                    const int q = tiles[static_cast<std::size_t>(j)];
                    const bool hundred = p == 100 || q == 100;
                    const int r = resultOf(p, q);
                    if (!s_.has(r) || (hundred && !s_.clickable(100))) {
                        continue;
                    }
                    if (r == 100 ? s_.count != 3 : kept(r)) {
                        continue; // tile 100 stays to the last three, the final pair to the end
                    }
                    const int made = std::min(makers.at(r % 100) / 2, 20);
                    std::int64_t score = static_cast<std::int64_t>(splitMix(rng_) & 0x3FF);
                    score -= kPerMaker * made;
                    if (hundred) {
                        score += made == 0 ? 40'000 : -60'000;
                    }
                    if (!sameLine(s_.cellOf(p), s_.cellOf(q))) {
                        score -= kRoutePenalty;
                    }
                    score -= 100'000 * strandedBy(s_, lines, s_.cellOf(r));
                    moves.push_back({p, q, true, score});
                }
            }
        }
        const auto better = [](const Candidate& x, const Candidate& y) {
            return x.score != y.score ? x.score > y.score : (x.p != y.p ? x.p < y.p : x.q < y.q);
        };
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (limits_.spent() || limits_.used() >= stopAt_) {
                halted_ = true;
                return false;
            }
            auto best = moves.begin() + static_cast<std::ptrdiff_t>(i);
            for (auto it = best + 1; it != moves.end(); ++it) {
                if (better(*it, *best)) {
                    best = it;
                }
            }
            std::iter_swap(moves.begin() + static_cast<std::ptrdiff_t>(i), best);
            if (playRemoval(line, moves[i], false, nullptr, 0)) {
                return true;
            }
            if (halted_) {
                return false;
            }
        }
        failed_.add(k);
        return false;
    }

    // A plan of removals for the position, built backwards from the game's end, or else (with
    // few tiles) found by the search of the game on the set of tiles. False when that search
    // proves the set lost; `plan` is left empty when there is no plan.
    bool fresh(std::vector<int>& plan) {
        plan.clear();
        if (detail::planBackwards(s_.cell, s_.rest, splitMix(rng_), kPlanTries, plan)) {
            return true;
        }
        plan.clear();
        if (s_.count > kPlanTiles) {
            return true;
        }
        const std::uint64_t stopAt = limits_.used() + kPlanNodes;
        const std::function<bool()> spent = [&] {
            return limits_.spent() || limits_.used() >= stopAt;
        };
        const auto r = detail::solveRelaxed(s_.cell, s_.rest, spent, kPlanBytes, nullptr, &plan,
                                            splitMix(rng_));
        if (r != detail::RelaxedResult::Won) {
            plan.clear();
        }
        return r != detail::RelaxedResult::Lost;
    }

    // True when emptying the cell would part tiles that can meet now: the cell's row and column
    // both hold other tiles and nothing else joins them.
    bool splits(int cell) const {
        const int row = cell / 10;
        const int column = cell % 10;
        std::array<int, 20> parent{};
        for (int i = 0; i < 20; ++i) {
            parent[static_cast<std::size_t>(i)] = i;
        }
        const auto find = [&](int i) {
            while (parent[static_cast<std::size_t>(i)] != i) {
                i = parent[static_cast<std::size_t>(i)] =
                    parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
            }
            return i;
        };
        bool rowShared = false;
        bool columnShared = false;
        for (int c = 0; c < 100; ++c) {
            if (c == cell || s_.cell[static_cast<std::size_t>(c)] == 0) {
                continue;
            }
            rowShared = rowShared || c / 10 == row;
            columnShared = columnShared || c % 10 == column;
            const int a = find(c / 10);
            const int b = find(10 + c % 10);
            parent[static_cast<std::size_t>(a)] = b;
        }
        return rowShared && columnShared && find(row) != find(10 + column);
    }

    // Before the pair p, q removes its tile: when emptying that tile's cell would part the
    // board, free swaps first move the tile to the nearest cell whose emptying does not.
    void relocate(int p, int q, std::vector<Undo>& done, std::vector<Move>& line) {
        const int x = resultOf(p, q);
        if (x == p || x == q || !s_.has(x) || x == 100 || !splits(s_.cellOf(x))) {
            return;
        }
        std::array<std::uint8_t, 100> path{};
        const int length = shortestPath(
            x, p, q, kRouteSwaps, [&](int to) { return !splits(to); }, path);
        walk(x, path, length, done, line);
    }

    // Plays the plan's removal `next` with any pair that makes it (pairs in line first), then
    // the rest of the plan.
    bool follow(std::vector<Move>& line, const std::vector<int>& plan, std::size_t next) {
        // The plan's next removal; when none of its pairs can be brought into one line, a later
        // removal by a pair from the run of such removals that starts here, so long as each
        // removal it passes can still be made without its tile (tile 100's rest is the same
        // after any order of removals by pairs).
        for (std::size_t j = next; j < plan.size() && j < next + kLookAhead; ++j) {
            const int y = plan[j];
            if (j > next && (y <= 0 || y == 100 || plan[next] <= 0 || plan[next] == 100)) {
                break;
            }
            bool keeps = true;
            for (std::size_t i = next; i < j && keeps; ++i) {
                keeps = makeable(plan[i], y);
            }
            if (!keeps) {
                continue;
            }
            std::vector<int> rest;
            if (j > next) {
                rest.assign(plan.begin() + static_cast<std::ptrdiff_t>(next), plan.end());
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(j - next));
            }
            if (removeBy(line, y, j == next ? plan : rest, j == next ? next + 1 : 0)) {
                return true;
            }
            if (halted_) {
                return false;
            }
        }
        return false;
    }

    // Calls f(p, q) for each pair p < q of tiles on the board, neither of them 100 nor z, that
    // adds up to z (mod 100).
    template <typename F> void forEachPairMaking(int z, F f) const {
        for (int p = 1; p < 100; ++p) {
            const int q = (z - p + 100) % 100;
            if (p < q && p != z && q != z && s_.has(p) && s_.has(q)) {
                f(p, q);
            }
        }
    }

    // Whether some pair of tiles on the board other than `without` (neither of them 100) adds
    // up to z.
    bool makeable(int z, int without) const {
        bool found = false;
        forEachPairMaking(z,
                          [&](int p, int q) { found = found || (p != without && q != without); });
        return found;
    }

    // Removes x as a plan's entry says (see solveRelaxed), by any pair that makes it, pairs in
    // line first, then plays `plan` on from `next`.
    bool removeBy(std::vector<Move>& line, int x, const std::vector<int>& plan, std::size_t next) {
        std::array<Candidate, 100> pairs{};
        std::size_t n = 0;
        const auto add = [&](int p, int q) {
            std::int64_t score = static_cast<std::int64_t>(splitMix(rng_) & 0x3FF);
            if (!sameLine(s_.cellOf(p), s_.cellOf(q))) {
                score -= kRoutePenalty;
            }
            pairs[n++] = {p, q, true, score};
        };
        if (x == 100) {
            int two[2] = {0, 0};
            int m = 0;
            for (const std::uint8_t t : s_.cell) {
                if (t != 0 && t != 100 && m < 2) {
                    two[m++] = t;
                }
            }
            if (s_.count == 3 && m == 2 && two[0] + two[1] == 100) {
                add(two[0], two[1]);
            }
        } else if (x < 0) {
            if (s_.has(-x) && s_.clickable(100)) {
                add(100, -x);
            }
        } else if (s_.has(x)) {
            forEachPairMaking(x, add);
        }
        std::sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(n),
                  [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        for (std::size_t i = 0; i < n; ++i) {
            if (playRemoval(line, pairs[i], true, &plan, next)) {
                return true;
            }
            if (halted_) {
                return false;
            }
        }
        return false;
    }

    // Brings the pair into one line by free swaps (false when no short path does), moves the
    // tile it removes off a cell that would part the board when `relocating`, plays it and
    // searches on, following `plan` from `next`. All of it is undone unless it wins.
    bool playRemoval(std::vector<Move>& line, Candidate m, bool relocating,
                     const std::vector<int>* plan, std::size_t next) {
        const std::size_t mark = line.size();
        std::vector<Undo> done;
        if (!route(m.p, m.q, kRouteSwaps, done, line)) {
            return false;
        }
        if (relocating) {
            relocate(m.p, m.q, done, line);
        }
        Undo u;
        apply(s_, m.p, m.q, u);
        line.push_back({m.p, m.q});
        ++depth_;
        const bool won = dfs(line, plan, next);
        --depth_;
        undo(s_, u);
        undoAll(done);
        if (!won) {
            line.resize(mark);
        }
        return won;
    }

    // Two tiles left: they win when they add up to 100 and can be brought into one line.
    bool finalPair(std::vector<Move>& line) {
        int pair[2] = {0, 0};
        int n = 0;
        for (const std::uint8_t t : s_.cell) {
            if (t != 0 && n < 2) {
                pair[n++] = t;
            }
        }
        if (n != 2 || pair[0] + pair[1] != 100) {
            return false;
        }
        const std::size_t mark = line.size();
        std::vector<Undo> done;
        if (!route(pair[0], pair[1], kRouteSwaps, done, line)) {
            return false;
        }
        Undo u;
        const bool won = apply(s_, pair[0], pair[1], u) == Outcome::Win;
        undo(s_, u);
        undoAll(done);
        if (won) {
            line.push_back({pair[0], pair[1]});
        } else {
            line.resize(mark);
        }
        return won;
    }

    State& s_;
    Limits& limits_;
    FailedTable& failed_;
    std::uint64_t salt_ = 0;
    std::uint64_t runSalt_ = 0; // failures are remembered within a restart: the plans differ
    std::uint64_t rng_ = 0;
    std::uint64_t stopAt_ = 0;
    int target_ = 0;
    bool halted_ = false;
    std::size_t depth_ = 0;
    std::deque<std::vector<Candidate>> buffers_;
};

} // namespace

Answer solve(const Position& position, const Budget& budget, std::stop_token stop) {
    Answer answer;
    Limits limits(budget, std::move(stop));
    auto finish = [&](Answer& a) -> Answer {
        a.nodes = limits.used();
        a.cancelled = a.cancelled || limits.cancelled();
        a.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - limits.start());
        return a;
    };
    auto winning = [&](std::vector<Move>& line) {
        // Loops and swaps that nothing needs are cut from the line; it is reported only once
        // the game's own rules have played it to the final pair.
        if (std::vector<Move> tidy = detail::tidyLine(position, line); lineWins(position, tidy)) {
            line = std::move(tidy);
        } else if (!lineWins(position, line)) {
            assert(!"the solver found a line that the rules do not win");
            return false;
        } else {
            assert(!"tidying a winning line lost the win");
        }
        answer.verdict = Verdict::Winnable;
        answer.line = std::move(line);
        return true;
    };

    if (!position.valid()) {
        return finish(answer);
    }
    if (limits.stopRequested()) {
        answer.cancelled = true;
        return finish(answer);
    }
    const detail::Analysis a = detail::analyse(position.cells, position.hundredRest);
    if (a.reason != Reason::None) {
        answer.verdict = Verdict::Lost;
        answer.reason = a.reason;
        answer.tile = a.tile;
        return finish(answer);
    }

    // Few tiles: the endgame search decides, first within a share of the budget (most are
    // settled in milliseconds), and after the routed search, which finds some wins sooner, with
    // the rest. True when it answered.
    const auto endgame = [&](double share) {
        if (position.tileCount() > detail::kEndgameSearchTiles || limits.out()) {
            return false;
        }
        const std::function<bool()> spent = [&] {
            return limits.spent() || (share > 0 && limits.left() < share);
        };
        std::vector<Move> endLine;
        switch (detail::solveEndgame(position, spent, kExactBytes, kRelaxedNodes, endLine)) {
        case detail::EndgameResult::Won:
            return winning(endLine);
        case detail::EndgameResult::Lost:
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoWinningLine;
            return true;
        case detail::EndgameResult::NoRemovalOrder:
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoRemovalOrder;
            return true;
        case detail::EndgameResult::GaveUp:
            break;
        }
        return false;
    };
    if (endgame(kEndgameFirstShare)) {
        return finish(answer);
    }
    // Then a search for a win among the removals that free swaps lead to, which wins most of the
    // endgames of 16 tiles that the complete search cannot run out of.
    if (position.tileCount() <= detail::kEndgameSearchTiles && !limits.out()) {
        const std::function<bool()> spent = [&] {
            return limits.spent() || limits.left() < kEndgameWinShare;
        };
        std::vector<Move> winLine;
        if (detail::findEndgameWin(position, spent, kExactBytes, winLine) && winning(winLine)) {
            return finish(answer);
        }
    }

    int relaxedPair = 0; // the relaxed game's final pair, once it has been played
    std::vector<Move> line;
    State s(position);
    std::unique_ptr<FailedTable> failed;
    if (s.count > kEndgameTiles) {
        failed = std::make_unique<FailedTable>();
        // First the search that keeps a finishing reserve aside, while there is one.
        const TileSet reserve = reserveOf(s);
        if (reserve.any()) {
            ReserveSearch search(s, limits, *failed, reserve);
            std::uint64_t seed = budget.seed ^ 0xA5A5A5A5ULL;
            const std::uint64_t stopAt =
                limits.used() + (s.count == 100 ? kReserveNodes : kReserveNodesLater);
            while (!limits.out() && limits.left() > kReserveShare && limits.used() < stopAt) {
                line.clear();
                if (search.run(splitMix(seed), kReserveRestartNodes, line)) {
                    if (winning(line)) {
                        return finish(answer);
                    }
                    break;
                }
            }
        }
    }
    if (s.count > kRoutedEndgame) {
        if (!failed) {
            failed = std::make_unique<FailedTable>();
        }
        // Then removals by pairs brought together by free swaps, each restart aiming at one of
        // the lowest final pairs (the position's own analysis above: nothing has moved since).
        RoutedSearch search(s, limits, *failed);
        std::uint64_t seed = budget.seed ^ 0x5A5A5A5AULL;
        std::vector<int> pairs;
        for (int b = 1; b < 50; ++b) {
            if (a.finalCandidates.test(static_cast<std::size_t>(b))) {
                pairs.push_back(b);
            }
        }
        for (std::uint64_t i = 1; !pairs.empty() && !limits.out() && limits.left() > kRoutedShare;
             ++i) {
            const int target = pairs[splitMix(seed) % std::min(pairs.size(), kTargetChoice)];
            line.clear();
            if (search.run(splitMix(seed), kRoutedRestartNodes * luby(i), target, line)) {
                if (winning(line)) {
                    return finish(answer);
                }
                break;
            }
        }
    }
    if (endgame(0.0)) {
        return finish(answer);
    }
    // The game on the set of tiles alone: its loss is a proof, its win names a pair to aim at.
    // Above kRelaxedTiles tiles it has never settled anything within a second.
    if (position.tileCount() <= kRelaxedTiles) {
        const std::uint64_t stopAt = limits.used() + kRelaxedNodes;
        const std::function<bool()> spent = [&] {
            return limits.spent() || limits.used() >= stopAt || limits.left() < kRelaxedShare;
        };
        const auto relaxed = detail::solveRelaxed(position.cells, position.hundredRest, spent,
                                                  kRelaxedBytes, &relaxedPair);
        if (relaxed == detail::RelaxedResult::Lost) {
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoRemovalOrder;
            return finish(answer);
        }
    }

    if (s.count > kEndgameTiles) {
        // The guided search first, for about half of the budget; small positions go straight to
        // the complete search, which settles them either way. A restart either begins afresh or
        // keeps the start of the longest line so far and tries other endings, cutting deeper
        // each time.
        std::uint64_t seed = budget.seed;
        std::vector<Move> longest;
        std::vector<Move> tail;
        // Positions this large are beyond the complete search: the guided one takes it all.
        const double share = s.count > kCompleteTiles ? 0.0 : 0.15;
        for (std::uint64_t i = 1; !limits.out() && limits.left() > share; ++i) {
            const std::size_t cut = std::size_t{4} << (i / 2 % 5);
            const std::size_t keep = i % 2 == 0 && longest.size() > cut ? longest.size() - cut : 0;
            State from(position);
            for (std::size_t k = 0; k < keep; ++k) {
                Undo u;
                apply(from, longest[k].first, longest[k].second, u);
            }
            // Each restart aims at one pair to end with, drawn among those that still can.
            const detail::Analysis fa = detail::analyse(from.cell, from.rest);
            std::vector<int> pairs;
            for (int b = 1; b < 50; ++b) {
                if (fa.finalCandidates.test(static_cast<std::size_t>(b))) {
                    pairs.push_back(b);
                }
            }
            int target =
                pairs.empty() ? 0 : pairs[splitMix(seed) % std::min(pairs.size(), kTargetChoice)];
            if (i % 2 == 1 && relaxedPair != 0 &&
                fa.finalCandidates.test(static_cast<std::size_t>(relaxedPair))) {
                target = relaxedPair; // the relaxed game's own ending, every other restart
            }
            Search restart(from, limits);
            restart.guided(failed.get(), target);
            const Search::Result result =
                restart.run(splitMix(seed), kRestartNodes * luby(i), tail);
            if (keep + restart.deepest().size() > longest.size()) {
                longest.resize(keep);
                longest.insert(longest.end(), restart.deepest().begin(), restart.deepest().end());
            }
            if (result == Search::Result::Won) {
                line.assign(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(keep));
                line.insert(line.end(), tail.begin(), tail.end());
                if (winning(line)) {
                    return finish(answer);
                }
                break;
            }
        }
    }
    if (!limits.out()) {
        switch (settle(s, limits, budget.seed, kRootPassNodes, 0, line)) {
        case Search::Result::Won:
            winning(line);
            break;
        case Search::Result::Exhausted:
            answer.verdict = Verdict::Lost;
            answer.reason = Reason::NoWinningLine;
            break;
        case Search::Result::Halted:
            break;
        }
    }
    return finish(answer);
}

} // namespace solver
