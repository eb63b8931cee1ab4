#pragma once

// Runs the event loop on a thread of its own with the real-time driver, so that
// a test can act on the network meanwhile; the test reaches the run-time only
// through work posted to the loop.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "RealTimeDriver.h"
#include "ui/Engine.h"

namespace plant_test {

class LoopThread {
public:
    explicit LoopThread(RealTimeDriver& driver) {
        ui::Engine::Get().SetDriver(&driver);
        thread_ = std::thread([] { ui::RunUserInterface(); });
    }
    ~LoopThread() { Quit(); }
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    // Runs `fn` on the loop's thread and returns its result. A loop that does not
    // get to it within 10 s is stalled: the test process ends with a message.
    template <typename Fn>
    auto On(Fn fn) -> decltype(fn()) {
        using R = decltype(fn());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
        std::future<R> result = task->get_future();
        ui::Engine::Get().Post([task] { (*task)(); });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            std::fprintf(stderr, "the event loop ran no posted work for 10 s: stalled\n");
            std::_Exit(1);
        }
        return result.get();
    }

    // Asks `holds` on the loop every 20 ms until it is true; false after `limit`.
    template <typename Pred>
    bool WaitUntil(Pred holds, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (On(holds)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return On(holds);
    }

    void Quit() {
        if (!thread_.joinable()) return;
        ui::Engine::Get().Post([] { ui::QuitUserInterface(0); });
        thread_.join();
    }

private:
    std::thread thread_;
};

// Ends the test process with a message when the test runs over its limit.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: the test ran over %lld s\n",
                               static_cast<long long>(limit.count()));
                  std::_Exit(3);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace plant_test
