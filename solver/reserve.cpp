#include "reserve.h"

#include "facts.h"
#include "ordering.h"
#include "random.h"
#include "search.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace solver::detail {

namespace {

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

// Search settings, chosen by measurement (nodes to a win from the fresh board, 32 seeds; the
// restart length again by time over seeds 1-150: shorter restarts take fewer nodes, but more of
// them near the full board, where a node costs most, so no less time).
constexpr std::uint64_t kReserveRestartNodes = 400; // a restart with new ties this often
constexpr std::uint64_t kReserveEndNodes = 3000;    // for the reserve's own finish
constexpr double kReserveShare = 0.5;               // it stops with half of the budget left,
constexpr std::uint64_t kReserveNodes = 100'000;    // or after this many nodes on a full board,
constexpr std::uint64_t kReserveNodesLater = 5'000; // and this many later (the routed search
                                                    // wins those positions sooner)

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
        : s_(s), limits_(limits), failed_(failed),
          reserveCount_(static_cast<int>(reserve.count())) {
        for (int t = 0; t <= 100; ++t) {
            free_[static_cast<std::size_t>(t)] = !reserve.test(static_cast<std::size_t>(t));
        }
        for (int t = 10; t <= 100; t += 10) {
            if (reserve.test(static_cast<std::size_t>(t))) {
                reserveMask_.set(static_cast<std::size_t>(t % 100));
            }
        }
        // Any fixed constant: it keeps this search's failures apart from the others' in the
        // shared table.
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
        if (complete(s_, limits_, rng_, kReserveEndNodes, kExactBytes / 8, 0, tail) ==
            SearchResult::Won) {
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
        const Components comps = components(s_.cell);
        Counts makers;
        TileMask others;
        for (int k = 0; k < comps.count; ++k) {
            const TileMask group = comps.tiles[static_cast<std::size_t>(k)] & ~reserveMask_;
            others |= group;
            forEach(group, [&](int p) {
                TileMask rest = group;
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
        std::vector<Candidate>& moves = buffers_.at(depth_);
        using W = ReserveWeights;
        auto consider = [&](int p, int q) {
            const int r = engine::pairResult(p, q);
            if (!s_.has(r) || !isFree(r)) {
                return;
            }
            const bool mixed = !isFree(p) || !isFree(q);
            if (mixed && (!s_.clickable(p) || !s_.clickable(q))) {
                return;
            }
            std::int64_t score = static_cast<std::int64_t>(splitMix(rng_) & 0x3FF);
            score -= mixed ? W::kMixed : 0;
            score -= W::kPerMaker * made[static_cast<std::size_t>(r % 100)];
            score -= W::kPerStranded * strandedBy(s_, lines, s_.cellOf(r));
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
        // Best first; a restart rarely tries more than the first few.
        for (std::size_t i = 0; i < moves.size(); ++i) {
            bringBest(moves, i);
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
    TileMask reserveMask_;
    std::array<bool, 101> free_{};
    int reserveCount_;
    std::uint64_t salt_ = 0;
    std::uint64_t rng_ = 0;
    std::uint64_t stopAt_ = 0;
    bool halted_ = false;
    std::size_t depth_ = 0;
    MoveBuffers buffers_;
};

} // namespace

bool reserveSearch(State& s, Limits& limits, FailedTable& failed, std::uint64_t seed,
                   std::vector<Move>& line) {
    const TileSet reserve = reserveOf(s);
    if (reserve.none()) {
        return false;
    }
    ReserveSearch search(s, limits, failed, reserve);
    // The budget's seed mixed with a constant of this search's own, so that its ties differ from
    // the other searches' (any constant distinct from theirs does).
    seed ^= 0xA5A5A5A5ULL;
    const std::uint64_t stopAt =
        limits.used() + (s.count == engine::kTileCount ? kReserveNodes : kReserveNodesLater);
    while (!limits.out() && limits.left() > kReserveShare && limits.used() < stopAt) {
        line.clear();
        if (search.run(splitMix(seed), kReserveRestartNodes, line)) {
            return true;
        }
    }
    return false;
}

} // namespace solver::detail
