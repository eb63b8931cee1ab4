#pragma once

// Runs the panel run-time's event loop on Qt's: operator input from the
// widgets, timer rounds from one single-shot precise timer re-armed for the
// next due tick (to the microsecond: a round lands just after its second), and
// work posted from other threads. After every dispatch it
// ends the loop when a quit was asked.

#include <QObject>
#include <atomic>
#include <chrono>
#include <optional>

#include "ui/Engine.h"
#include "ui/qt/PreciseTimer.h"

class QEventLoop;

namespace ui::qt {

class QtDriver final : public QObject, public Driver {
public:
    explicit QtDriver(Engine& engine);
    ~QtDriver() override;

    void Run() override;
    void Wake() override;  // any thread

    // Ends the loop on a quit request, else re-arms the timer.
    void AfterDispatch();
    // The wait the timer is armed for, or empty when it is not armed.
    std::optional<std::chrono::microseconds> Armed() const;
    int Rounds() const { return rounds_; }

private:
    void Rearm();
    void OnTimer();
    void OnWake();

    Engine& engine_;
    PreciseTimer timer_;
    QEventLoop* loop_ = nullptr;
    bool in_round_ = false;
    int rounds_ = 0;
    std::atomic<bool> wake_pending_{false};
};

}  // namespace ui::qt
