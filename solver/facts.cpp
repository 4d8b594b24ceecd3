// Proven facts that make a position lost, checked without search.
//
// Notation: n is the number of tiles on the board, r tile 100's rest (eliminating moves since its
// last use, 3 meaning enabled). A move pairs two tiles p, q in one line, swaps them and removes
// the tile numbered s(p + q), the sum less 100 above 100, when that tile is on the board; with
// two tiles left a pair adding up to exactly 100 wins.
//
// Lemma 1 (how a game is won). The winning move pairs the last two tiles {b, 100 - b}. The move
// before it, at three tiles, removed one tile and kept that pair: pairing b with 100 - b removes
// s(100) = tile 100; any other pair removes a tile of the pair or nothing useful (p + q = 100
// only for the pair itself; tile 100 with x removes x). So the last three tiles are
// {100, b, 100 - b}, and tile 100 stays on the board until three tiles are left.
// At four tiles {100, b, 100 - b, c} the move must remove c and keep the rest: a pair of two
// tiles other than 100 either is {b, 100 - b} (removes 100) or contains c with x in {b, 100 - b}
// and would need s(c + x) = c, i.e. x = 100. So it pairs tile 100 with c: tile 100 must be
// enabled when four tiles are left, and that move is a use of tile 100.
//
// Lemma 2 (components). Let each tile join its row and its column; tiles joined through shared
// rows and columns form a component. A swap moves two tiles of one line, within one component,
// and leaves the set of occupied cells unchanged; a removal empties a cell. So the occupied
// cells only ever lose members, components only split, and two tiles of different components
// never share a line again.
//
// Lemma 3 (producible tiles). A tile x leaves the board only (a) as the result of a pair p, q of
// other tiles, neither of them 100 (p = x would need q = 100), in one line and so in one
// component, with p + q = x (mod 100); (b) by the pair {100, x}; (c) as one of the final pair.
// Tiles are never added and components only split, so once no such pair (a) exists it never
// will again: x is then "unproducible" for the rest of the game.
//
// Lemma 4 (uses of tile 100). A player cannot click tile 100 while it rests, so two uses are
// three eliminating moves apart and the first one comes after 3 - r of them. Every use happens
// with four or more tiles on the board (Lemma 1), the last one with exactly four. Counting the
// tiles before each use: c1 <= n - (3 - r), c(i+1) <= c(i) - 4, ck = 4. So with n >= 4 a win
// needs n + r >= 7, and at most (n + r - 7) / 4 + 1 uses are possible. Swaps that remove
// nothing change neither n nor r.
#include "facts.h"

#include <algorithm>

namespace solver::detail {

namespace {

using Bits = TileMask;

} // namespace

Components components(const std::array<std::uint8_t, 100>& cells) {
    LineSets lines;
    for (int c = 0; c < 100; ++c) {
        if (cells[static_cast<std::size_t>(c)] != 0) {
            lines.join(c);
        }
    }
    Components out;
    std::array<int, 20> label{};
    label.fill(-1);
    for (int c = 0; c < 100; ++c) {
        const int n = cells[static_cast<std::size_t>(c)];
        if (n == 0) {
            continue;
        }
        const int root = lines.find(c / 10);
        if (label[static_cast<std::size_t>(root)] < 0) {
            label[static_cast<std::size_t>(root)] = out.count++;
        }
        out.of[static_cast<std::size_t>(n)] =
            static_cast<std::uint8_t>(label[static_cast<std::size_t>(root)]);
        out.tiles[static_cast<std::size_t>(label[static_cast<std::size_t>(root)])].set(
            static_cast<std::size_t>(n % 100));
    }
    return out;
}

template <typename Add> void forEachPairSum(const TileMask* groups, int count, Add add) {
    for (int k = 0; k < count; ++k) {
        TileMask group = groups[k];
        group.reset(0); // tile 100 with x yields x itself, not a new tile
        forEach(group, [&](int p) {
            TileMask others = group;
            others.reset(static_cast<std::size_t>(p));
            add(others.rotated(p));
        });
    }
}

TileMask pairSums(const TileMask* groups, int count) {
    TileMask made;
    forEachPairSum(groups, count, [&](TileMask sums) { made |= sums; });
    return made;
}

Counts pairSumCounts(const TileMask* groups, int count) {
    Counts counts;
    forEachPairSum(groups, count, [&](TileMask sums) { counts.add(sums); });
    return counts;
}

Bits producible(const Components& comps) {
    return pairSums(comps.tiles.data(), comps.count);
}

Analysis analyse(const std::array<std::uint8_t, 100>& cells, int rest) {
    Analysis a;
    Bits present;
    for (const std::uint8_t t : cells) {
        if (t != 0) {
            present.set(t % 100);
            ++a.n;
        }
    }
    const bool hundred = present.test(0);
    if (a.n >= 3 && !hundred) {
        a.reason = Reason::HundredRemoved; // Lemma 1
        return a;
    }
    if (a.n < 2) {
        a.reason = hundred || a.n == 0 ? Reason::NoFinishingPair : Reason::HundredRemoved;
        return a;
    }
    const Components comps = components(cells);
    // Candidates for the final pair: b and 100 - b on the board in one component (Lemma 2).
    bool anyPair = false;
    for (int b = 1; b < 50; ++b) {
        if (present.test(static_cast<std::size_t>(b)) &&
            present.test(static_cast<std::size_t>(100 - b)) &&
            comps.of[static_cast<std::size_t>(b)] == comps.of[static_cast<std::size_t>(100 - b)]) {
            a.finalCandidates.set(static_cast<std::size_t>(b));
            a.finalCandidates.set(static_cast<std::size_t>(100 - b));
            anyPair = true;
        }
    }
    if (!anyPair) {
        a.reason = hundred || a.n > 2 ? Reason::NoFinishingPair : Reason::HundredRemoved;
        return a;
    }
    if (a.n < 4) {
        return a; // the last moves are left to the search
    }
    if (a.n + std::min(rest, 3) < 7) {
        a.reason = Reason::HundredTooLate; // Lemma 4
        return a;
    }
    const int hundredComp = comps.of[100];
    if (comps.tiles[static_cast<std::size_t>(hundredComp)].count() < 2) {
        a.reason = Reason::HundredStranded; // Lemmas 1, 2: it must meet the fourth-last tile
        return a;
    }
    a.unproducible = present & ~producible(comps);
    a.unproducible.reset(0);
    // Every unproducible tile goes with tile 100 (in its component) or in the final pair.
    int worstShare = 0; // the most unproducible tiles one final pair can take
    for (int b = 1; b < 50; ++b) {
        if (a.finalCandidates.test(static_cast<std::size_t>(b))) {
            worstShare = std::max(
                worstShare,
                static_cast<int>(a.unproducible.test(static_cast<std::size_t>(b))) +
                    static_cast<int>(a.unproducible.test(static_cast<std::size_t>(100 - b))));
        }
    }
    for (int x = 1; x < 100; ++x) {
        if (a.unproducible.test(static_cast<std::size_t>(x)) &&
            comps.of[static_cast<std::size_t>(x)] != hundredComp &&
            !a.finalCandidates.test(static_cast<std::size_t>(x))) {
            a.reason = Reason::TileUnremovable;
            a.tile = x;
            return a;
        }
    }
    a.hundredUsesLeft = (a.n + std::min(rest, 3) - 7) / 4 + 1; // Lemma 4
    a.hundredUsesNeeded = static_cast<int>(a.unproducible.count()) - worstShare;
    if (a.hundredUsesNeeded > a.hundredUsesLeft) {
        a.reason = Reason::TooManyForHundred; // Lemmas 3, 4
    }
    return a;
}

} // namespace solver::detail

namespace solver {

Reason provenLoss(const Position& position, int* tile) {
    if (!position.valid()) {
        return Reason::None;
    }
    const detail::Analysis a = detail::analyse(position.cells, position.hundredRest);
    if (tile != nullptr) {
        *tile = a.tile;
    }
    return a.reason;
}

} // namespace solver
