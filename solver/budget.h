// The budget of one solve(): nodes, time and the stop request, shared by all of its searches.
#pragma once

#include "solver.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <utility>

namespace solver::detail {

class Limits {
public:
    Limits(const Budget& b, std::stop_token stop)
        : start_(std::chrono::steady_clock::now()), deadline_(start_ + b.time), nodes_(b.nodes),
          stop_(std::move(stop)) {}

    // Counts a node; true when the search must end. The clock and the stop flag are read every
    // 256 nodes.
    bool spent() {
        if (out_) {
            return true;
        }
        if (++used_ >= nodes_) {
            out_ = true;
        } else if ((used_ & 255) == 0) {
            if (stop_.stop_requested()) {
                out_ = cancelled_ = true;
            } else if (std::chrono::steady_clock::now() >= deadline_) {
                out_ = true;
            }
        }
        return out_;
    }
    bool out() const { return out_; }
    bool stopRequested() const { return stop_.stop_requested(); }
    bool cancelled() const { return cancelled_; }
    std::uint64_t used() const { return used_; }
    std::chrono::steady_clock::time_point start() const { return start_; }
    // Part of the budget left, 0..1, by time and by nodes.
    double left() const {
        const auto now = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double>(deadline_ - now).count() /
                         std::max(1e-9, std::chrono::duration<double>(deadline_ - start_).count());
        const double n = 1.0 - static_cast<double>(used_) /
                                   static_cast<double>(std::max<std::uint64_t>(1, nodes_));
        return std::min(t, n);
    }

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t nodes_;
    std::uint64_t used_ = 0;
    std::stop_token stop_;
    bool out_ = false;
    bool cancelled_ = false;
};

} // namespace solver::detail
