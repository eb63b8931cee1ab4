#pragma once

// An event loop on the real clock for the link's loopback tests: it sleeps until
// the next tick is due or work is posted, then fires the due timers and runs
// the posted work.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ui/Engine.h"

namespace plant_test {

class RealTimeDriver final : public ui::Driver {
public:
    void Run() override {
        ui::Engine& e = ui::Engine::Get();
        e.RunPosted();
        while (!e.QuitRequested()) {
            const std::optional<std::chrono::microseconds> due = e.TimeToNextTick();
            {
                std::unique_lock lock(mutex_);
                const auto wait = due.value_or(std::chrono::microseconds(100'000));
                wake_.wait_for(lock, wait, [this] { return woken_; });
                woken_ = false;
            }
            e.FireDueTimers();
            e.RunPosted();
        }
    }

    void Wake() override {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;
};

}  // namespace plant_test
