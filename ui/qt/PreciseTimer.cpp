#include "ui/qt/PreciseTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace ui::qt {

PreciseTimer::PreciseTimer(std::function<void()> timeout, ArmCall arm)
    : timeout_(std::move(timeout)),
      arm_(arm != nullptr ? arm : ::timerfd_settime),
      fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, [this] { Expired(); });
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { DescriptorFired(); });
    } else {
        std::cerr << "timers: no timer descriptor (" << std::strerror(errno)
                  << "), rounds may come up to a millisecond late\n";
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
    if (fd_ >= 0) {
        const auto ns = std::max<std::int64_t>(1, duration_cast<nanoseconds>(interval_).count());
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (arm_(fd_, 0, &spec, nullptr) == 0) {
            fallback_.stop();
            return;
        }
        // Every round hangs on this timer: a wake it cannot arm goes to Qt's.
        if (!told_) {
            std::cerr << "timers: the timer descriptor could not be armed (" << std::strerror(errno)
                      << "); Qt's timer stands in, rounds may come up to a millisecond late\n";
            told_ = true;
        }
    }
    fallback_.start(ceil<milliseconds>(interval_));
}

void PreciseTimer::Stop() {
    active_ = false;
    fallback_.stop();
    if (fd_ < 0) return;
    const itimerspec none{};
    arm_(fd_, 0, &none, nullptr);
    std::uint64_t expired = 0;
    (void)!::read(fd_, &expired, sizeof expired);  // an expiry not yet heard
}

std::chrono::microseconds PreciseTimer::Remaining() const {
    using namespace std::chrono;
    if (!active_) return microseconds(0);
    return std::max(duration_cast<microseconds>(deadline_ - steady_clock::now()), microseconds(0));
}

void PreciseTimer::DescriptorFired() {
    std::uint64_t expired = 0;
    if (::read(fd_, &expired, sizeof expired) != sizeof expired) return;  // stopped meanwhile
    // An earlier arm that the failed one did not replace: not this wake's.
    if (fallback_.isActive()) return;
    Expired();
}

void PreciseTimer::Expired() {
    if (!active_) return;
    active_ = false;
    timeout_();
}

}  // namespace ui::qt
