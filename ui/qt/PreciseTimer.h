#pragma once

// A single-shot timer to the microsecond on the monotonic clock, in the event
// loop of the thread that makes it. Qt's precise timers count whole
// milliseconds and land up to one late; a round that must come just after a
// wall-clock second needs better. Never fires before its time.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QSocketNotifier;
struct itimerspec;

namespace ui::qt {

class PreciseTimer final : public QObject {
public:
    // Arms the timer descriptor: timerfd_settime, or a stand-in that fails.
    using ArmCall = int (*)(int fd, int flags, const itimerspec* spec, itimerspec* old);

    explicit PreciseTimer(std::function<void()> timeout, ArmCall arm = nullptr);
    ~PreciseTimer() override;
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;

    // Fires once, `wait` from now (at once when it is not positive).
    void Start(std::chrono::microseconds wait);
    void Stop();
    bool IsActive() const { return active_; }
    std::chrono::microseconds Interval() const { return interval_; }
    std::chrono::microseconds Remaining() const;

private:
    void DescriptorFired();
    void Expired();

    std::function<void()> timeout_;
    ArmCall arm_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // Where the system gives no timer descriptor, or for a wake it could not arm.
    QTimer fallback_;
    bool told_ = false;  // that an arm failed
    bool active_ = false;
    std::chrono::microseconds interval_{0};
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace ui::qt
