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

#include "facts.h"

#include <bitset>
#include <unordered_set>
#include <vector>

namespace solver::detail {

namespace {

using Bits = std::bitset<100>; // bit v mod 100 for tile v

Bits rotate(const Bits& b, int by) {
    return by == 0
               ? b
               : (b << static_cast<std::size_t>(by)) | (b >> static_cast<std::size_t>(100 - by));
}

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

class Relaxed {
public:
    Relaxed(const std::array<std::uint8_t, 100>& cells, const std::function<bool()>& spent,
            std::size_t maxBytes)
        : spent_(spent), maxEntries_(maxBytes / kEntryBytes) {
        const Components c = components(cells);
        for (int t = 1; t <= 100; ++t) {
            label_[static_cast<std::size_t>(t % 100)] = c.of[static_cast<std::size_t>(t)];
        }
        groups_ = c.count;
    }

    // True when the set can be won; `gaveUp_` tells a search cut short.
    bool win(Bits set, int rest, int count) {
        if (gaveUp_ || spent_()) {
            gaveUp_ = true;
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
        // Per component, the tiles that two of its other tiles (not 100) add up to.
        std::vector<Bits> groups(static_cast<std::size_t>(groups_));
        for (int t = 1; t < 100; ++t) {
            if (set.test(static_cast<std::size_t>(t))) {
                groups[label_[static_cast<std::size_t>(t)]].set(static_cast<std::size_t>(t));
            }
        }
        Bits made;
        for (const Bits& g : groups) {
            for (int p = 1; p < 100; ++p) {
                if (g.test(static_cast<std::size_t>(p))) {
                    Bits others = g;
                    others.reset(static_cast<std::size_t>(p));
                    made |= rotate(others, p);
                }
            }
        }
        if (!viable(set, rest, count, groups, made)) {
            remember(set, rest);
            return false;
        }
        // Removals by a pair first (they keep tile 100's rest), the most wanted tiles first.
        for (int x = 99; x >= 1; --x) {
            if (set.test(static_cast<std::size_t>(x)) && made.test(static_cast<std::size_t>(x))) {
                Bits next = set;
                next.reset(static_cast<std::size_t>(x));
                if (win(next, std::min(3, rest + 1), count - 1)) {
                    return true;
                }
            }
        }
        if (count == 3 && set.test(0)) {
            Bits next = set;
            next.reset(0);
            if (win(next, std::min(3, rest + 1), 2)) {
                return true;
            }
        }
        if (rest >= 3 && set.test(0)) {
            const auto home = label_[0];
            for (int x = 1; x < 100; ++x) {
                if (set.test(static_cast<std::size_t>(x)) &&
                    !made.test(static_cast<std::size_t>(x)) &&
                    label_[static_cast<std::size_t>(x)] == home) {
                    Bits next = set;
                    next.reset(static_cast<std::size_t>(x));
                    if (win(next, 0, count - 1)) {
                        return true;
                    }
                }
            }
        }
        remember(set, rest);
        return false;
    }

    bool gaveUp() const { return gaveUp_; }
    int finalPair() const { return finalPair_; }

private:
    static constexpr std::size_t kEntryBytes = 64; // a node of the set with its key, and its bucket

    // The facts of facts.cpp on the relaxed position.
    bool viable(const Bits& set, int rest, int count, const std::vector<Bits>& groups,
                const Bits& made) const {
        const bool hundred = set.test(0);
        if (count >= 3 && !hundred) {
            return false;
        }
        Bits finals;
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
        Bits needy = set & ~made;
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

    static Key keyOf(const Bits& set, int rest) {
        Key k;
        for (std::size_t i = 0; i < 64; ++i) {
            k.low |= static_cast<std::uint64_t>(set.test(i)) << i;
        }
        for (std::size_t i = 64; i < 100; ++i) {
            k.high |= static_cast<std::uint64_t>(set.test(i)) << (i - 64);
        }
        k.high |= static_cast<std::uint64_t>(rest) << 40;
        return k;
    }
    bool refuted(const Bits& set, int rest) const {
        for (int r = rest; r <= 3; ++r) {
            if (refutedSets_.count(keyOf(set, r)) != 0) {
                return true;
            }
        }
        return false;
    }
    void remember(const Bits& set, int rest) {
        if (gaveUp_) {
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
    bool gaveUp_ = false;
    int finalPair_ = 0;
};

} // namespace

RelaxedResult solveRelaxed(const std::array<std::uint8_t, 100>& cells, int rest,
                           const std::function<bool()>& spent, std::size_t maxBytes,
                           int* finalPair) {
    Bits set;
    int count = 0;
    for (const std::uint8_t t : cells) {
        if (t != 0) {
            set.set(t % 100);
            ++count;
        }
    }
    Relaxed relaxed(cells, spent, maxBytes);
    const bool won = relaxed.win(set, std::min(rest, 3), count);
    if (won) {
        if (finalPair != nullptr) {
            *finalPair = relaxed.finalPair();
        }
        return RelaxedResult::Won;
    }
    return relaxed.gaveUp() ? RelaxedResult::GaveUp : RelaxedResult::Lost;
}

} // namespace solver::detail
