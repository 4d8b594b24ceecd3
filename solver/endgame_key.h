// What the endgame's two searches share (endgame.cpp, the complete one; endgame_win.cpp, the
// search for a win): the key of a set of tiles and its rest, and the relaxed game's settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace solver::detail {

inline constexpr std::uint64_t kRemovalRelaxedNodes = 2'000; // the relaxed game after a removal
inline constexpr int kRelaxedFewest = 6; // with fewer tiles the search itself is quicker
inline constexpr std::size_t kRemovalRelaxedBytes = 1u << 20;
inline constexpr std::size_t kCachedAnswerBytes = 96; // a relaxed game's answer kept, its node

// A position's key: the set of tiles and the rest in two words, then per tile (in the order of
// their numbers) the rank of its row and of its column among the occupied ones, ranked by their
// smallest tile, as a byte each; or the same with rows and columns exchanged when that is
// smaller. Exact: two positions share it only as described at the top of endgame.cpp.
struct Key {
    std::array<std::uint64_t, 4> w{};
    friend bool operator==(const Key&, const Key&) = default;
    bool empty() const { return w[0] == 0 && w[1] == 0; }
    std::size_t hash() const {
        std::uint64_t h = w[0] * 0x9E3779B97F4A7C15ULL;
        for (std::size_t i = 1; i < w.size(); ++i) {
            h = (h ^ (h >> 29) ^ w[i]) * 0xBF58476D1CE4E5B9ULL;
        }
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const { return k.hash(); }
};

inline constexpr int kRestShift = 40; // the rest's bits in the second word, above tiles 64..99

} // namespace solver::detail
