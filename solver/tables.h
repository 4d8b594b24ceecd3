// The searches' two tables of positions: the failed positions of the searches that restart
// (by hash key, lossy), and every position the complete search has entered (exact).
#pragma once

#include "state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace solver::detail {

// Positions from which a search found no win, shared by the reserve, the routed and the guided
// search (the first two salt their keys, which keeps their failures apart): a fixed-size table
// of hash keys. A collision only costs a missed line, never a wrong answer (lines are replayed by
// the rules, and nothing is proven from this table).
class FailedTable {
public:
    static constexpr std::size_t kEntries = std::size_t{1} << 21; // 16 MiB
    // Zeroed by calloc: a block this large comes fresh from the system, already zero, so only
    // the pages the search touches cost anything.
    FailedTable()
        : keys_(static_cast<std::uint64_t*>(std::calloc(kEntries, sizeof(std::uint64_t)))) {
        if (!keys_) {
            throw std::bad_alloc();
        }
    }
    bool has(std::uint64_t h) const { return keys_.get()[h & (kEntries - 1)] == (h | 1); }
    void add(std::uint64_t h) { keys_.get()[h & (kEntries - 1)] = h | 1; }

private:
    struct Free {
        void operator()(std::uint64_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint64_t, Free> keys_;
};

// Every position the complete search has entered, stored exactly (the cells and the rest), so
// that "no position left" is a proof. Its memory is capped; when full the search gives up.
class ExactSet {
public:
    explicit ExactSet(std::size_t maxBytes);

    // Adds the state; false when it was there already. `full` is set when memory ran out.
    bool insert(const State& s, bool& full);
    std::size_t bytes() const {
        return arena_.capacity() + slots_.capacity() * sizeof(std::uint32_t);
    }

private:
    std::size_t slotBytes() const { return slots_.capacity() * sizeof(std::uint32_t); }
    void grow();
    void place(std::uint32_t slot);

    std::size_t maxBytes_;
    std::vector<std::uint8_t> arena_;
    std::vector<std::uint32_t> slots_;
    std::size_t used_ = 0;
};

// The complete search's share of the memory: the rest holds the failed positions' table and the
// searches' frames of moves.
inline constexpr std::size_t kExactBytes =
    kSearchMemoryBytes - FailedTable::kEntries * sizeof(std::uint64_t) - (4u << 20);

} // namespace solver::detail
