#pragma once

// The wait before the next attempt after a failure: it doubles from the least
// up to the cap, and starts again from the least once the link works.

#include <algorithm>
#include <chrono>

namespace plant {

class ReconnectDelay {
public:
    ReconnectDelay(std::chrono::milliseconds least, std::chrono::milliseconds cap)
        : least_(least), cap_(std::max(least, cap)), next_(least) {}

    std::chrono::milliseconds Next() {
        const std::chrono::milliseconds now = next_;
        next_ = std::min(cap_, next_ * 2);
        return now;
    }
    void Reset() { next_ = least_; }

private:
    std::chrono::milliseconds least_;
    std::chrono::milliseconds cap_;
    std::chrono::milliseconds next_;
};

}  // namespace plant
