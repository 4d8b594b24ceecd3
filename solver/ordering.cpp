/*
 * Lists the final pairs the analysis still allows, and draws a restart's target from the lowest
 * few of them, which advances the seed.
 */
#include "ordering.h"

#include "random.h"

namespace solver::detail {

std::vector<int> finalPairs(const Analysis& a) {
    std::vector<int> pairs;
    for (int b = 1; b < 50; ++b) {
        if (a.finalCandidates.test(static_cast<std::size_t>(b))) {
            pairs.push_back(b);
        }
    }
    return pairs;
}

int drawTarget(const std::vector<int>& pairs, std::uint64_t& seed) {
    // With pairs {4, 17, 30, 41}, the index is taken modulo 3, so only 4, 17 or 30 can be drawn.
    return pairs.empty() ? 0 : pairs[splitMix(seed) % std::min(pairs.size(), kTargetChoice)];
}

} // namespace solver::detail
