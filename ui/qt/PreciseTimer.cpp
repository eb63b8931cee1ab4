/*
 * Runs a one-shot callback from a timerfd watched by a socket notifier, or from a QTimer when no
 * descriptor could be made. Both paths end in Fired, which drops the active state before calling
 * out.
 */
#include "ui/qt/PreciseTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace ui::qt {

PreciseTimer::PreciseTimer(std::function<void()> timeout)
    : timeout_(std::move(timeout)),
      fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Fired(); });
    } else {
        std::cerr << "timers: no timer descriptor (" << std::strerror(errno)
                  << "), rounds may come up to a millisecond late\n";
        fallback_.setSingleShot(true);
        fallback_.setTimerType(Qt::PreciseTimer);
        connect(&fallback_, &QTimer::timeout, this, [this] { Fired(); });
    }
}

PreciseTimer::~PreciseTimer() {
    if (fd_ >= 0) {
        // The notifier goes first, so it never watches a closed descriptor.
        delete notifier_;
        ::close(fd_);
    }
}

void PreciseTimer::Start(std::chrono::microseconds wait) {
    using namespace std::chrono;
    interval_ = std::max(wait, microseconds(0));
    deadline_ = steady_clock::now() + interval_;
    active_ = true;
    if (fd_ < 0) {
        // Rounded up so the fallback does not come early: 1200 microseconds become 2 ms.
        fallback_.start(ceil<milliseconds>(interval_));
        return;
    }
    // An all-zero it_value would disarm the descriptor, so a zero wait becomes 1 ns. A wait of
    // 1,500,000 microseconds splits into 1 s and 500,000,000 ns.
    const auto ns = std::max<std::int64_t>(1, duration_cast<nanoseconds>(interval_).count());
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    timerfd_settime(fd_, 0, &spec, nullptr);
}

void PreciseTimer::Stop() {
    active_ = false;
    if (fd_ < 0) {
        fallback_.stop();
        return;
    }
    const itimerspec none{};
    timerfd_settime(fd_, 0, &none, nullptr);
    std::uint64_t expired = 0;
    (void)!::read(fd_, &expired, sizeof expired);  // an expiry not yet heard
}

std::chrono::microseconds PreciseTimer::Remaining() const {
    using namespace std::chrono;
    if (!active_) return microseconds(0);
    return std::max(duration_cast<microseconds>(deadline_ - steady_clock::now()), microseconds(0));
}

void PreciseTimer::Fired() {
    if (fd_ >= 0) {
        // Reading takes the expiry count and makes the descriptor unreadable again; otherwise the
        // notifier would keep activating.
        std::uint64_t expired = 0;
        if (::read(fd_, &expired, sizeof expired) != sizeof expired) return;  // stopped meanwhile
    }
    if (!active_) return;
    // Cleared before the call, so a Start made inside the callback stays in force.
    active_ = false;
    timeout_();
}

}  // namespace ui::qt
