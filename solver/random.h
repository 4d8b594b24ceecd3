// The searches' random tie-breaks and restart lengths: the same on every platform, so that a
// search is repeatable from its seed.
#pragma once

#include <cstdint>

namespace solver::detail {

// A step of splitmix64.
inline std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Restart lengths 1, 1, 2, 1, 1, 2, 4, ... (Luby's sequence) for restart i = 1, 2, ...
inline std::uint64_t luby(std::uint64_t i) {
    for (std::uint64_t k = 1;; ++k) {
        if (i == (std::uint64_t{1} << k) - 1) {
            return std::uint64_t{1} << (k - 1);
        }
        if (i < (std::uint64_t{1} << k) - 1) {
            return luby(i - (std::uint64_t{1} << (k - 1)) + 1);
        }
    }
}

} // namespace solver::detail
