// The relaxed game: tiles keep only their component, not their cell.
//
// Claim: if no line of the relaxed game below wins, no line of the real game wins. Relaxed
// game: the set S of tiles on the board, each labelled with its component in the position
// searched from, and tile 100's rest r. A relaxed move removes a tile x of S and is allowed when
// (a) two other tiles p, q of S, neither 100, of one component, add up to x (mod 100): r goes
// up by one (to 3 at most); or (b) x is not 100, is in tile 100's component and r = 3: r := 0;
// or (c) x = 100, S has three tiles and the other two add up to exactly 100, in one component.
// It wins from two tiles of one component adding up to exactly 100.
// Proof: map a real line to the relaxed game by dropping its swaps that remove nothing (they
// change neither S nor r). A real removal pairs p and q in one line, so in one component of
// the position now, and components only split (facts.cpp, Lemma 2), so p and q share a label.
// If neither is 100 it removes s(p + q), a tile other than p and q: move (a). If one is 100,
// the player could click it, so r = 3, and it removes the other: move (b). A real move removing
// tile 100 with more than three tiles left loses (Lemma 1), and with three is move (c). The real
// win pairs the last two tiles in one line: the relaxed win. The rest changes alike in both.
// The search also drops relaxed positions that the facts of facts.cpp prove lost; those proofs
// use only S, r and the components, and hold in the relaxed game word for word.
// A higher rest is never worse (every move allowed with r is allowed with more, and the rest
// stays higher until the next use of tile 100, which resets both), so a position refuted with
// rest r refutes it with any lower rest as well.
#include "relaxed.h"

#include "engine/move_rules.h"
#include "facts.h"
#include "random.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace solver::detail {

namespace {

struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = k.low * 0x9E3779B97F4A7C15ULL ^ (k.high + 0x632BE59BD9B4E019ULL);
        h ^= h >> 31;
        return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ULL);
    }
};

// Restart lengths in positions: luby(i) times kRestartUnit.
constexpr std::uint64_t kRestartUnit = 256;

class Relaxed {
public:
    Relaxed(const std::array<std::uint8_t, 100>& cells, const std::function<bool()>& spent,
            std::size_t maxBytes, std::uint64_t seed)
        : spent_(spent), maxEntries_(maxBytes / kEntryBytes), rng_(seed) {
        const Components c = components(cells);
        for (int t = 1; t <= 100; ++t) {
            label_[static_cast<std::size_t>(t % 100)] = c.of[static_cast<std::size_t>(t)];
        }
        groups_ = c.count;
    }

    // Restarts with new ties until a search ends without being cut short, or the budget ends.
    RelaxedResult solve(TileMask set, int rest, int count) {
        for (std::uint64_t i = 1;; ++i) {
            cut_ = false;
            left_ = luby(i) * kRestartUnit;
            plan_.clear();
            if (win(set, rest, count)) {
                return RelaxedResult::Won;
            }
            if (gaveUp_) {
                return RelaxedResult::GaveUp;
            }
            if (!cut_) {
                return RelaxedResult::Lost;
            }
        }
    }

    int finalPair() const { return finalPair_; }
    // The removals of the win found, last first.
    const std::vector<int>& plan() const { return plan_; }

private:
    static constexpr std::size_t kEntryBytes = 64; // a node of the set with its key, and its bucket

    bool stopped() {
        if (gaveUp_ || cut_) {
            return true;
        }
        if (spent_()) {
            gaveUp_ = true;
        } else if (left_-- == 0) {
            cut_ = true;
        }
        return gaveUp_ || cut_;
    }

    // True when the set can be won. A position is remembered as refuted only when its whole
    // subtree was searched: never once the restart (cut_) or the budget (gaveUp_) ran out.
    bool win(TileMask set, int rest, int count) {
        if (stopped()) {
            return false;
        }
        if (count == 2) {
            for (int b = 1; b < 50; ++b) {
                if (set.test(static_cast<std::size_t>(b)) &&
                    set.test(static_cast<std::size_t>(100 - b)) &&
                    label_[static_cast<std::size_t>(b)] ==
                        label_[static_cast<std::size_t>(100 - b)]) {
                    finalPair_ = b;
                    return true;
                }
            }
            return false;
        }
        if (refuted(set, rest)) {
            return false;
        }
        // Per component, the tiles that two of its other tiles (not 100) add up to, and by how
        // many pairs (each pair counted from both of its tiles).
        std::array<TileMask, 20> groups{};
        forEach(set, [&](int t) {
            if (t != 0) {
                groups[label_[static_cast<std::size_t>(t)]].set(static_cast<std::size_t>(t));
            }
        });
        const Counts makers = pairSumCounts(groups.data(), groups_);
        TileMask made = makers.any() & set;
        made.reset(0);
        if (!viable(set, rest, count, groups, made)) {
            remember(set, rest);
            return false;
        }
        // Removals by a pair first (they keep tile 100's rest): the tile fewest pairs can make
        // first (it may soon be made by none), ties broken at random.
        std::array<std::uint32_t, 100> order{};
        std::size_t n = 0;
        forEach(made, [&](int x) {
            order[n++] = static_cast<std::uint32_t>(makers.at(x)) << 24 |
                         static_cast<std::uint32_t>(splitMix(rng_) & 0xFFFF) << 8 |
                         static_cast<std::uint32_t>(x);
        });
        std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const int x = static_cast<int>(order[i] & 0xFF);
            TileMask next = set;
            next.reset(static_cast<std::size_t>(x));
            if (win(next, std::min(engine::kHundredRestMoves, rest + 1), count - 1)) {
                plan_.push_back(x);
                return true;
            }
            if (stopped()) {
                return false;
            }
        }
        if (count == 3 && set.test(0)) {
            TileMask next = set;
            next.reset(0);
            if (win(next, std::min(engine::kHundredRestMoves, rest + 1), 2)) {
                plan_.push_back(100);
                return true;
            }
        }
        if (engine::hundredRested(rest) && set.test(0)) {
            const auto home = label_[0];
            TileMask lone = set & ~made;
            lone.reset(0);
            bool won = false;
            forEach(lone, [&](int x) {
                if (!won && !stopped() && label_[static_cast<std::size_t>(x)] == home) {
                    TileMask next = set;
                    next.reset(static_cast<std::size_t>(x));
                    if (win(next, 0, count - 1)) {
                        plan_.push_back(-x);
                        won = true;
                    }
                }
            });
            if (won) {
                return true;
            }
        }
        remember(set, rest);
        return false;
    }

    // The facts of facts.cpp on the relaxed position.
    bool viable(TileMask set, int rest, int count, const std::array<TileMask, 20>& groups,
                TileMask made) const {
        const bool hundred = set.test(0);
        if (count >= 3 && !hundred) {
            return false;
        }
        TileMask finals;
        for (int b = 1; b < 50; ++b) {
            if (set.test(static_cast<std::size_t>(b)) &&
                set.test(static_cast<std::size_t>(100 - b)) &&
                label_[static_cast<std::size_t>(b)] == label_[static_cast<std::size_t>(100 - b)]) {
                finals.set(static_cast<std::size_t>(b));
                finals.set(static_cast<std::size_t>(100 - b));
            }
        }
        if (finals.none()) {
            return false;
        }
        if (count < 4) {
            return true;
        }
        if (count + rest < 7 || groups[label_[0]].none()) {
            return false;
        }
        TileMask needy = set & ~made;
        needy.reset(0);
        int share = 0;
        for (int b = 1; b < 50; ++b) {
            if (finals.test(static_cast<std::size_t>(b))) {
                share = std::max(
                    share, static_cast<int>(needy.test(static_cast<std::size_t>(b))) +
                               static_cast<int>(needy.test(static_cast<std::size_t>(100 - b))));
            }
        }
        for (int x = 1; x < 100; ++x) {
            if (needy.test(static_cast<std::size_t>(x)) &&
                label_[static_cast<std::size_t>(x)] != label_[0] &&
                !finals.test(static_cast<std::size_t>(x))) {
                return false;
            }
        }
        return static_cast<int>(needy.count()) - share <= (count + rest - 7) / 4 + 1;
    }

    static Key keyOf(TileMask set, int rest) {
        Key k;
        k.low = static_cast<std::uint64_t>(set.word());
        k.high = static_cast<std::uint64_t>(set.word() >> 64) | static_cast<std::uint64_t>(rest) << 40;
        return k;
    }
    bool refuted(TileMask set, int rest) const {
        for (int r = rest; r <= 3; ++r) {
            if (refutedSets_.count(keyOf(set, r)) != 0) {
                return true;
            }
        }
        return false;
    }
    void remember(TileMask set, int rest) {
        if (gaveUp_ || cut_) {
            return; // a search cut short refutes nothing
        }
        if (refutedSets_.size() >= maxEntries_) {
            gaveUp_ = true;
            return;
        }
        refutedSets_.insert(keyOf(set, rest));
    }

    const std::function<bool()>& spent_;
    std::size_t maxEntries_;
    std::array<std::uint8_t, 100> label_{};
    int groups_ = 0;
    std::unordered_set<Key, KeyHash> refutedSets_;
    std::uint64_t rng_;
    std::uint64_t left_ = 0; // positions this restart may still enter
    bool cut_ = false;       // this restart ran out of positions
    bool gaveUp_ = false;
    int finalPair_ = 0;
    std::vector<int> plan_;
};

} // namespace

RelaxedResult solveRelaxed(const std::array<std::uint8_t, 100>& cells, int rest,
                           const std::function<bool()>& spent, std::size_t maxBytes,
                           int* finalPair, std::vector<int>* plan, std::uint64_t seed) {
    TileMask set;
    int count = 0;
    for (const std::uint8_t t : cells) {
        if (t != 0) {
            set.set(t % 100);
            ++count;
        }
    }
    Relaxed relaxed(cells, spent, maxBytes, seed);
    const RelaxedResult result = relaxed.solve(set, std::min(rest, 3), count);
    if (result == RelaxedResult::Won) {
        if (finalPair != nullptr) {
            *finalPair = relaxed.finalPair();
        }
        if (plan != nullptr) {
            plan->assign(relaxed.plan().rbegin(), relaxed.plan().rend());
        }
    }
    return result;
}

} // namespace solver::detail

namespace solver::detail {

namespace {

// The tiles that two different tiles of one component of the set (neither of them 100) add up
// to, tile 100 itself left out: `groups[g]` holds component g's tiles of the set.
TileMask madeBy(const std::array<TileMask, 20>& groups, int count) {
    TileMask made = pairSums(groups.data(), count);
    made.reset(0);
    return made;
}

} // namespace

// Building the game backwards from its end. Played backwards, a win starts from the final three
// {100, b, 100 - b}, adds the fourth-last tile by tile 100 (facts.cpp, Lemma 1), and then adds
// each earlier-removed tile either as the sum of two tiles already there (of its component,
// neither of them 100: they are still on the board when it is removed) or by tile 100 (of tile
// 100's component), with at least three additions by a pair between two by tile 100 and at least
// 3 - rest after the last one (tile 100's rest). Adding tiles only makes more sums, so additions
// by a pair never need to be undone; the choices are the final pair and which tiles tile 100
// takes, drawn here at random, try after try. A plan found is a win of the relaxed game.
bool planBackwards(const std::array<std::uint8_t, 100>& cells, int rest, std::uint64_t seed,
                   int tries, std::vector<int>& plan) {
    const Components comps = components(cells);
    TileMask all;
    int count = 0;
    for (const std::uint8_t t : cells) {
        if (t != 0) {
            all.set(t % 100u);
            ++count;
        }
    }
    if (!all.test(0) || count < 3) {
        return false;
    }
    const auto labelOf = [&](int v) { return comps.of[static_cast<std::size_t>(v == 0 ? 100 : v)]; };
    const int home = labelOf(0);
    std::vector<int> finals;
    for (int b = 1; b < 50; ++b) {
        if (all.test(static_cast<std::size_t>(b)) && all.test(static_cast<std::size_t>(100 - b)) &&
            labelOf(b) == labelOf(100 - b)) {
            finals.push_back(b);
        }
    }
    if (finals.empty()) {
        return false;
    }
    std::uint64_t rng = seed;
    std::vector<int> backwards;
    for (int t = 0; t < tries; ++t) {
        const int b = finals[splitMix(rng) % finals.size()];
        std::array<TileMask, 20> groups{};
        TileMask left = all;
        left.reset(0);
        const auto add = [&](int v) {
            groups[labelOf(v)].set(static_cast<std::size_t>(v));
            left.reset(static_cast<std::size_t>(v));
        };
        add(b);
        add(100 - b);
        backwards.clear();
        // How many tiles of `left` the sums of the set with v added make.
        const auto unlocks = [&](int v) {
            std::array<TileMask, 20> g = groups;
            g[labelOf(v)].set(static_cast<std::size_t>(v));
            return (madeBy(g, comps.count) & left).count();
        };
        // Tile 100's choice: a tile of its component that unlocks the most, ties at random.
        const auto hundredTakes = [&](TileMask among) {
            int best = 0;
            std::uint64_t bestScore = 0;
            forEach(among, [&](int v) {
                if (labelOf(v) != home) {
                    return;
                }
                const std::uint64_t score =
                    static_cast<std::uint64_t>(unlocks(v)) << 16 | (splitMix(rng) & 0xFFFF);
                if (best == 0 || score > bestScore) {
                    best = v;
                    bestScore = score;
                }
            });
            return best;
        };
        bool ok = true;
        int since = 0; // additions by a pair since tile 100's last one
        if (!left.none()) {
            const int first = hundredTakes(left);
            if (first == 0) {
                continue;
            }
            add(first);
            backwards.push_back(-first);
        }
        while (ok && !left.none()) {
            const TileMask avail = madeBy(groups, comps.count) & left;
            bool hundredNeeded = avail.none();
            if (!hundredNeeded && engine::hundredRested(since)) {
                // Would sums alone reach every tile left? Otherwise tile 100 takes one now,
                // while the additions by a pair that it must wait for are still to come.
                std::array<TileMask, 20> g = groups;
                TileMask reach = avail;
                for (;;) {
                    forEach(reach, [&](int v) { g[labelOf(v)].set(static_cast<std::size_t>(v)); });
                    const TileMask more = madeBy(g, comps.count) & left & ~reach;
                    if (more.none()) {
                        break;
                    }
                    reach |= more;
                }
                hundredNeeded = !(left & ~reach).none();
            }
            if (hundredNeeded) {
                const int v = engine::hundredRested(since) ? hundredTakes(left) : 0;
                if (v == 0) {
                    ok = false;
                    break;
                }
                add(v);
                backwards.push_back(-v);
                since = 0;
                continue;
            }
            // Any tile the sums make: pick one at random.
            const int pick = static_cast<int>(splitMix(rng) % static_cast<std::uint64_t>(avail.count()));
            int k = 0;
            int chosen = 0;
            forEach(avail, [&](int v) {
                if (k++ == pick) {
                    chosen = v;
                }
            });
            add(chosen);
            backwards.push_back(chosen);
            ++since;
        }
        if (!ok ||
            since < engine::kHundredRestMoves - std::min(rest, engine::kHundredRestMoves)) {
            continue;
        }
        plan.assign(backwards.rbegin(), backwards.rend());
        plan.push_back(100);
        return true;
    }
    return false;
}

} // namespace solver::detail
