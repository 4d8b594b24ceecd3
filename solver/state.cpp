#include "state.h"

#include "random.h"

#include <algorithm>

namespace solver::detail {

Keys::Keys() {
    // Any fixed seed does: the keys only need to be the same from run to run.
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

State::State(const Position& p) {
    at.fill(kAbsent);
    cell = p.cells;
    rest = std::clamp(p.hundredRest, 0, engine::kHundredRestMoves);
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

} // namespace solver::detail
