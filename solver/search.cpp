#include "search.h"

#include "facts.h"
#include "ordering.h"
#include "random.h"

#include <algorithm>
#include <array>

namespace solver::detail {

namespace {

constexpr std::uint64_t kEndgameNodes = 2000; // per pass of the small complete search
constexpr std::uint64_t kRestartNodes = 3000; // restart lengths: luby(i) times this
constexpr double kGuidedShare = 0.15; // the guided search stops with 15 % of the budget left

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
void collectMoves(const State& s, const Analysis& a, bool swaps, int target, std::uint64_t& rng,
                  std::vector<Candidate>& out) {
    using W = GuidedWeights;
    out.clear();
    const Lines lines(s);
    auto consider = [&](int p, int q) {
        if (!s.clickable(p) || !s.clickable(q)) {
            return;
        }
        const int r = engine::pairResult(p, q);
        if (s.count == 2) {
            if (engine::takesFinalPair(s.removed(), r)) {
                out.push_back({p, q, true, W::kFinalPair});
            }
            return;
        }
        if (!s.has(r)) {
            if (swaps) {
                out.push_back(
                    {p, q, false, W::kSwap + static_cast<std::int64_t>(splitMix(rng) & 0xFFFF)});
            }
            return;
        }
        if (r == engine::kHundred && s.count > 3) {
            return;
        }
        if (target != 0 && s.count > 3 && (r == target || r == 100 - target)) {
            return;
        }
        std::int64_t score = static_cast<std::int64_t>(splitMix(rng) & 0x3FF) + W::kPerResult * r;
        const bool unproducible = a.unproducible.test(static_cast<std::size_t>(r % 100));
        if (p == engine::kHundred || q == engine::kHundred) {
            score += unproducible ? W::kUnproducible : -W::kHundredWasted;
        } else if (unproducible) {
            score += W::kUnproducible;
        }
        if (a.finalCandidates.test(static_cast<std::size_t>(r % 100)) && s.count > 3) {
            score -= W::kFinalCandidate;
        }
        score -= W::kPerStranded * strandedBy(s, lines, s.cellOf(r));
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
    sortBest(out);
}

// The kernel: a depth-first search without recursion (lines with swaps can be long), in one of
// two modes: guided (moves that remove a tile, a node limit for restarts, failures remembered by
// hash) or complete (every move, swaps included, each position entered once and stored exactly).
class Search {
public:
    using Result = SearchResult;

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
        const Analysis a = analyse(s_.cell, s_.rest);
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

} // namespace

SearchResult complete(State& s, Limits& limits, std::uint64_t seed, std::uint64_t nodes,
                      std::size_t maxBytes, std::size_t swapLimit, std::vector<Move>& line) {
    ExactSet seen(maxBytes);
    Search exact(s, limits);
    exact.complete(&seen, maxBytes, swapLimit);
    return exact.run(seed, nodes, line);
}

SearchResult settle(State& s, Limits& limits, std::uint64_t seed, std::uint64_t passNodes,
                    std::uint64_t finalNodes, std::vector<Move>& line) {
    for (const std::size_t swapLimit :
         {std::size_t{0}, std::size_t{2}, std::size_t{6}, kAnySwaps}) {
        const bool last = swapLimit == kAnySwaps;
        const SearchResult r = complete(s, limits, seed, last ? finalNodes : passNodes,
                                        last ? kExactBytes : kExactBytes / 4, swapLimit, line);
        if (r == SearchResult::Won || last) {
            return r;
        }
        if (limits.out()) {
            return SearchResult::Halted;
        }
    }
    return SearchResult::Halted;
}

namespace {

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

} // namespace

bool guidedSearch(const Position& position, Limits& limits, FailedTable* failed, std::uint64_t seed,
                  int relaxedPair, std::vector<Move>& line) {
    // A restart either begins afresh or keeps the start of the longest line so far and tries
    // other endings, cutting deeper each time.
    std::vector<Move> longest;
    std::vector<Move> tail;
    // Positions this large are beyond the complete search: the guided one takes it all.
    const double share = position.tileCount() > kCompleteTiles ? 0.0 : kGuidedShare;
    for (std::uint64_t i = 1; !limits.out() && limits.left() > share; ++i) {
        const std::size_t cut = std::size_t{4} << (i / 2 % 5);
        const std::size_t keep = i % 2 == 0 && longest.size() > cut ? longest.size() - cut : 0;
        State from(position);
        for (std::size_t k = 0; k < keep; ++k) {
            Undo u;
            apply(from, longest[k].first, longest[k].second, u);
        }
        // Each restart aims at one pair to end with, drawn among those that still can.
        const Analysis fa = analyse(from.cell, from.rest);
        int target = drawTarget(finalPairs(fa), seed);
        if (i % 2 == 1 && relaxedPair != 0 &&
            fa.finalCandidates.test(static_cast<std::size_t>(relaxedPair))) {
            target = relaxedPair; // the relaxed game's own ending, every other restart
        }
        Search restart(from, limits);
        restart.guided(failed, target);
        const Search::Result result = restart.run(splitMix(seed), kRestartNodes * luby(i), tail);
        if (keep + restart.deepest().size() > longest.size()) {
            longest.resize(keep);
            longest.insert(longest.end(), restart.deepest().begin(), restart.deepest().end());
        }
        if (result == Search::Result::Won) {
            line.assign(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(keep));
            line.insert(line.end(), tail.begin(), tail.end());
            return true;
        }
    }
    return false;
}

} // namespace solver::detail
