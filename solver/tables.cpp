/*
 * Stores each position the search enters as a byte key and says whether it was seen before. The
 * key is 13 bytes of occupied-cell bits, then the tiles in cell order, then the rest. Keys go into
 * one arena, each after a length byte. A power-of-two array of 32-bit slots finds them by linear
 * probing. A slot holds the key's arena offset plus one, with zero marking an empty slot. Before
 * storing, insert checks the byte cap, and grow doubles the slots once more than half are used.
 */
#include "tables.h"

#include <algorithm>
#include <array>
#include <new>

namespace solver::detail {

namespace {

// The occupied cells as a bit mask, then their tiles in cell order, then the rest.
std::size_t encode(const State& s, std::array<std::uint8_t, 118>& key) {
    // The key starts zeroed, since the cell bits are ORed in; the tiles start after the 13 mask
    // bytes, so at most 13 + 100 + 1 = 114 bytes are used.
    std::size_t len = 13;
    for (int c = 0; c < 100; ++c) {
        if (const int t = s.cell[static_cast<std::size_t>(c)]; t != 0) {
            key[static_cast<std::size_t>(c / 8)] |= static_cast<std::uint8_t>(1u << (c % 8));
            key[len++] = static_cast<std::uint8_t>(t);
        }
    }
    key[len++] = static_cast<std::uint8_t>(s.rest);
    return len;
}
std::uint64_t hashOf(const std::uint8_t* key, std::size_t len) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t k = 0; k < len; ++k) {
        h = (h ^ key[k]) * 1099511628211ULL;
    }
    // The table indexes by low bits, so the shift folds high bits into them.
    return h ^ (h >> 29);
}

} // namespace

ExactSet::ExactSet(std::size_t maxBytes) : maxBytes_(maxBytes) {
    // 4096 slots, a power of two, so `& mask` is the index; grow keeps the size a power of two.
    slots_.assign(1u << 12, 0);
}

bool ExactSet::insert(const State& s, bool& full) {
    std::array<std::uint8_t, 118> key{};
    const std::size_t len = encode(s, key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashOf(key.data(), len) & mask;
    while (slots_[i] != 0) {
        const std::size_t at = slots_[i] - 1;
        if (arena_[at] == len &&
            std::equal(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(len),
                       arena_.begin() + static_cast<std::ptrdiff_t>(at + 1))) {
            return false;
        }
        i = (i + 1) & mask;
    }
    // Growth is planned so that the old and the new storage together stay within the cap.
    const std::size_t need = arena_.size() + len + 1;
    if (need > arena_.capacity()) {
        const std::size_t wanted = std::max({need, 2 * arena_.capacity(), std::size_t{1} << 16});
        // Offsets plus one must fit a 32-bit slot.
        if (arena_.capacity() + wanted + slotBytes() > maxBytes_ || need >= 0xFFFFFFFFu) {
            full = true;
            return true;
        }
        arena_.reserve(wanted);
    }
    // An insert that will trigger grow needs old and doubled slots at once: three times the
    // present slot bytes.
    if ((used_ + 1) * 2 > slots_.size() && arena_.capacity() + 3 * slotBytes() > maxBytes_) {
        full = true;
        return true;
    }
    slots_[i] = static_cast<std::uint32_t>(arena_.size() + 1);
    arena_.push_back(static_cast<std::uint8_t>(len));
    arena_.insert(arena_.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(len));
    if (++used_ * 2 > slots_.size()) {
        grow();
    }
    return true;
}

void ExactSet::grow() {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(old.size() * 2, 0);
    for (const std::uint32_t slot : old) {
        if (slot != 0) {
            place(slot);
        }
    }
}
void ExactSet::place(std::uint32_t slot) {
    const std::size_t mask = slots_.size() - 1;
    // `slot` is offset plus one, so arena_[slot] is the key's first byte and arena_[slot - 1] its
    // length.
    std::size_t i = hashOf(&arena_[slot], arena_[slot - 1]) & mask;
    while (slots_[i] != 0) {
        i = (i + 1) & mask;
    }
    slots_[i] = slot;
}

} // namespace solver::detail
