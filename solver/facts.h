// Proven facts about lost positions, shared by the search and the public check.
#pragma once

#include "solver.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace solver::detail {

// A set of tiles, bit v mod 100 for tile v, in one 128-bit word: the facts are checked at every
// node of the search, and a word's shifts are far cheaper than std::bitset's.
class TileMask {
public:
    __extension__ using Word = unsigned __int128;

    TileMask() = default;
    explicit TileMask(Word w) : w_(w & kAll) {}
    bool test(std::size_t v) const { return ((w_ >> v) & 1u) != 0; }
    void set(std::size_t v) { w_ |= Word{1} << v; }
    void reset(std::size_t v) { w_ &= ~(Word{1} << v); }
    int count() const {
        return __builtin_popcountll(static_cast<std::uint64_t>(w_)) +
               __builtin_popcountll(static_cast<std::uint64_t>(w_ >> 64));
    }
    bool none() const { return w_ == 0; }
    Word word() const { return w_; }
    // The set with every tile v moved to v + by (mod 100), 0 <= by < 100.
    TileMask rotated(int by) const {
        return by == 0 ? *this
                       : TileMask((w_ << static_cast<unsigned>(by)) |
                                  (w_ >> static_cast<unsigned>(100 - by)));
    }
    TileMask operator&(TileMask o) const { return TileMask(w_ & o.w_); }
    TileMask operator|(TileMask o) const { return TileMask(w_ | o.w_); }
    TileMask operator~() const { return TileMask(~w_); }
    TileMask& operator|=(TileMask o) {
        w_ |= o.w_;
        return *this;
    }

private:
    static constexpr Word kAll = (Word{1} << 100) - 1;
    Word w_ = 0;
};

// Per tile, how many of the sets added so far hold it, up to 63: a 6-bit counter per tile kept
// as six bit planes, so that one addition counts all the tiles at once, and a mask of the tiles
// whose count went past 63 (the searches only tell apart counts below 40).
struct Counts {
    std::array<TileMask::Word, 6> plane{};
    TileMask::Word over = 0;
    void add(TileMask m) {
        TileMask::Word carry = m.word();
        for (auto& p : plane) {
            const TileMask::Word next = p & carry;
            p ^= carry;
            carry = next;
            if (carry == 0) {
                return;
            }
        }
        over |= carry;
    }
    int at(int v) const {
        if (((over >> v) & 1u) != 0) {
            return 63;
        }
        int c = 0;
        for (std::size_t k = 0; k < plane.size(); ++k) {
            c |= static_cast<int>((plane[k] >> v) & 1u) << k;
        }
        return c;
    }
    TileMask any() const {
        TileMask::Word w = over;
        for (const auto& p : plane) {
            w |= p;
        }
        return TileMask(w);
    }
};

// Calls f(v) for every bit v of the set, lowest first.
template <typename F> void forEach(TileMask set, F f) {
    for (TileMask::Word w = set.word(); w != 0; w &= w - 1) {
        const auto low = static_cast<std::uint64_t>(w);
        f(low != 0 ? __builtin_ctzll(low)
                   : 64 + __builtin_ctzll(static_cast<std::uint64_t>(w >> 64)));
    }
}

// Union-find over the board's 10 rows (0..9) and 10 columns (10..19): a tile joins its row and
// its column, and tiles joined through shared rows and columns can still meet in one line.
class LineSets {
public:
    LineSets() {
        for (int i = 0; i < 20; ++i) {
            parent_[static_cast<std::size_t>(i)] = i;
        }
    }
    int find(int i) {
        while (parent_[static_cast<std::size_t>(i)] != i) {
            i = parent_[static_cast<std::size_t>(i)] =
                parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(i)])];
        }
        return i;
    }
    // Joins the row and the column of a cell that holds a tile.
    void join(int cell) {
        const int a = find(cell / 10);
        const int b = find(10 + cell % 10);
        if (a != b) {
            parent_[static_cast<std::size_t>(a)] = b;
        }
    }

private:
    std::array<int, 20> parent_{};
};

// The tiles that can still meet in one line: each tile's component, and each component's tiles.
struct Components {
    int count = 0;
    std::array<std::uint8_t, 101> of{};
    std::array<TileMask, 100> tiles{};
};

Components components(const std::array<std::uint8_t, 100>& cells);

// The tiles that some pair of other tiles (neither of them 100) in one component adds up to.
TileMask producible(const Components& comps);

// The sums (mod 100) of two different tiles of one group, for groups[0] .. groups[count - 1]
// (sets of tiles that can meet), tile 100 left out of every group: which tiles they make, and
// per tile by how many ordered pairs.
TileMask pairSums(const TileMask* groups, int count);
Counts pairSumCounts(const TileMask* groups, int count);

struct Analysis {
    Reason reason = Reason::None;
    int tile = 0;
    int n = 0;
    TileMask unproducible;    // tiles only tile 100 or the final pair can remove
    TileMask finalCandidates; // tiles that can still be one of the final pair
    int hundredUsesNeeded = 0;
    int hundredUsesLeft = 0;
};

Analysis analyse(const std::array<std::uint8_t, 100>& cells, int rest);

} // namespace solver::detail
