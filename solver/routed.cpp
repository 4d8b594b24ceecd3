#include "routed.h"

#include "facts.h"
#include "ordering.h"
#include "random.h"
#include "relaxed.h"
#include "search.h"

#include <algorithm>
#include <array>
#include <functional>

namespace solver::detail {

namespace {

// Search settings, chosen by measurement (the benchmark's positions after k random moves).
constexpr std::uint64_t kRoutedRestartNodes = 600;  // a restart with new ties (Luby's lengths)
constexpr double kRoutedShare = 0.5;                // it stops with half of the budget left
constexpr int kRouteSwaps = 6;                      // the longest path of free swaps tried
constexpr int kPlanTiles = 30;                      // the relaxed game's search, at most this many
constexpr std::uint64_t kPlanNodes = 20'000;        // tiles, for this many nodes,
constexpr std::size_t kPlanBytes = 8u << 20;        // and this much memory
constexpr int kPlanTries = 16;                      // tries to build a plan backwards
constexpr std::size_t kLookAhead = 8;               // later removals a plan may take first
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
        // Any fixed constant: it keeps this search's failures apart from the others' in the
        // shared table.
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

    bool free(int a, int b) const {
        return a != engine::kHundred && b != engine::kHundred && !s_.has(engine::pairResult(a, b));
    }

    // The set of tiles, the occupied cells, the rest and the pair aimed at.
    std::uint64_t key() const {
        const auto& k = keys().tileCell;
        std::uint64_t h = salt_ ^ keys().rest[static_cast<std::size_t>(s_.rest)];
        for (int c = 0; c < 100; ++c) {
            if (const int t = s_.cell[static_cast<std::size_t>(c)]; t != 0) {
                h ^= k[static_cast<std::size_t>(t)][0] ^ k[0][static_cast<std::size_t>(c)];
            }
        }
        // The pair aimed at, offset by any constant so that "any pair" (0) has a salt too.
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
        const Analysis a = analyse(s_.cell, s_.rest);
        if (a.reason != Reason::None) {
            failed_.add(k);
            return false;
        }
        if (s_.count <= kRoutedEndgame) {
            // The last tiles: a small complete search, swaps included, on the cells as they are.
            std::vector<Move> tail;
            if (settle(s_, limits_, rng_, kRoutedEndgameNodes, kRoutedEndgameNodes, tail) ==
                SearchResult::Won) {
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
        const Components comps = components(s_.cell);
        // How many pairs of one component (neither of them 100) make each tile, doubled.
        const Counts makers = pairSumCounts(comps.tiles.data(), comps.count);
        const Lines lines(s_);
        std::vector<Candidate>& moves = buffers_.at(depth_);
        using W = RoutedWeights;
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
                    const bool hundred = p == engine::kHundred || q == engine::kHundred;
                    const int r = engine::pairResult(p, q);
                    if (!s_.has(r) || (hundred && !s_.clickable(engine::kHundred))) {
                        continue;
                    }
                    if (r == engine::kHundred ? s_.count != 3 : kept(r)) {
                        continue; // tile 100 stays to the last three, the final pair to the end
                    }
                    const int made = std::min(makers.at(r % 100) / 2, 20);
                    std::int64_t score = static_cast<std::int64_t>(splitMix(rng_) & 0x3FF);
                    score -= W::kPerMaker * made;
                    if (hundred) {
                        score += made == 0 ? W::kHundredOnUnmade : -W::kHundredWasted;
                    }
                    if (!sameLine(s_.cellOf(p), s_.cellOf(q))) {
                        score -= W::kApart;
                    }
                    score -= W::kPerStranded * strandedBy(s_, lines, s_.cellOf(r));
                    moves.push_back({p, q, true, score});
                }
            }
        }
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (limits_.spent() || limits_.used() >= stopAt_) {
                halted_ = true;
                return false;
            }
            bringBest(moves, i);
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
        if (planBackwards(s_.cell, s_.rest, splitMix(rng_), kPlanTries, plan)) {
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
        const auto r =
            solveRelaxed(s_.cell, s_.rest, spent, kPlanBytes, nullptr, &plan, splitMix(rng_));
        if (r != RelaxedResult::Won) {
            plan.clear();
        }
        return r != RelaxedResult::Lost;
    }

    // True when emptying the cell would part tiles that can meet now: the cell's row and column
    // both hold other tiles and nothing else joins them.
    bool splits(int cell) const {
        const int row = cell / 10;
        const int column = cell % 10;
        LineSets sets;
        bool rowShared = false;
        bool columnShared = false;
        for (int c = 0; c < 100; ++c) {
            if (c == cell || s_.cell[static_cast<std::size_t>(c)] == 0) {
                continue;
            }
            rowShared = rowShared || c / 10 == row;
            columnShared = columnShared || c % 10 == column;
            sets.join(c);
        }
        return rowShared && columnShared && sets.find(row) != sets.find(10 + column);
    }

    // Before the pair p, q removes its tile: when emptying that tile's cell would part the
    // board, free swaps first move the tile to the nearest cell whose emptying does not.
    void relocate(int p, int q, std::vector<Undo>& done, std::vector<Move>& line) {
        const int x = engine::pairResult(p, q);
        if (x == p || x == q || !s_.has(x) || x == engine::kHundred || !splits(s_.cellOf(x))) {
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
                score -= RoutedWeights::kApart;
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
            if (s_.count == 3 && m == 2 && engine::pairResult(two[0], two[1]) == engine::kHundred) {
                add(two[0], two[1]);
            }
        } else if (x < 0) {
            if (s_.has(-x) && s_.clickable(engine::kHundred)) {
                add(100, -x);
            }
        } else if (s_.has(x)) {
            forEachPairMaking(x, add);
        }
        // By score alone (equal scores in the sort's own order, which the lines found so far
        // depend on), not by better(): the pairs all make x, so the order only decides which
        // pair is tried first.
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
        if (n != 2 || !engine::takesFinalPair(s_.removed(), engine::pairResult(pair[0], pair[1]))) {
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
    MoveBuffers buffers_;
};

} // namespace

bool routedSearch(State& s, const Analysis& a, Limits& limits, FailedTable& failed,
                  std::uint64_t seed, std::vector<Move>& line) {
    RoutedSearch search(s, limits, failed);
    // The budget's seed mixed with a constant of this search's own, so that its ties differ from
    // the other searches' (any constant distinct from theirs does).
    seed ^= 0x5A5A5A5AULL;
    const std::vector<int> pairs = finalPairs(a);
    for (std::uint64_t i = 1; !pairs.empty() && !limits.out() && limits.left() > kRoutedShare;
         ++i) {
        const int target = drawTarget(pairs, seed);
        line.clear();
        if (search.run(splitMix(seed), kRoutedRestartNodes * luby(i), target, line)) {
            return true;
        }
    }
    return false;
}

} // namespace solver::detail
