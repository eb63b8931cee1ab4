#pragma once

// The run-time's services behind small interfaces: one implementation for the
// desktop, one that records for the scenario runner and the tests.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Model.h"

namespace ui {

// Source of time. Wall time may step; monotonic time never does.
class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime WallNow() const = 0;
    virtual MonoTime MonotonicNow() const = 0;
};

class SystemClock final : public Clock {
public:
    WallTime WallNow() const override;
    MonoTime MonotonicNow() const override;
};

// A clock that moves only when told; wall and monotonic time move together,
// but for the steps of the wall clock alone.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(WallTime wall = WallTime{}) : wall_(wall) {}
    WallTime WallNow() const override { return wall_; }
    MonoTime MonotonicNow() const override { return MonoTime(wall_.time_since_epoch() - stepped_); }
    void Set(WallTime wall) { wall_ = wall; }
    // The wall clock is set `by` on (or back), as a time service does.
    void StepWall(std::chrono::microseconds by) {
        wall_ += by;
        stepped_ += by;
    }

private:
    WallTime wall_;
    std::chrono::microseconds stepped_{0};
};

struct PrintJob {
    std::vector<std::string> texts;  // one per print call, in order (Windows-1252)
    std::map<int, int> attributes;   // print attributes in force when it was sent
};

class PrintService {
public:
    virtual ~PrintService() = default;
    virtual void Submit(PrintJob job) = 0;
};

class BeepService {
public:
    virtual ~BeepService() = default;
    virtual void Beep() = 0;
};

class PopupService {
public:
    virtual ~PopupService() = default;
    // Returns when the operator has acknowledged the message.
    virtual void Show(std::string_view title, std::string_view message) = 0;
};

class ImageService {
public:
    virtual ~ImageService() = default;
    // Renders the control (with its label when asked) and writes it as BMP to
    // `path`, which does not exist yet. A failure says why, for the operator.
    virtual Result<void> WriteControlImage(const Panel& panel, const Control& control,
                                           bool withLabel, const std::string& path) = 0;
};

class RecordingPrinter final : public PrintService {
public:
    void Submit(PrintJob job) override { jobs.push_back(std::move(job)); }
    std::vector<PrintJob> jobs;
};

class CountingBeeper final : public BeepService {
public:
    void Beep() override { ++count; }
    std::int64_t count = 0;
};

class RecordingPopups final : public PopupService {
public:
    struct Popup {
        std::string title, message;
    };
    void Show(std::string_view title, std::string_view message) override {
        popups.push_back({std::string(title), std::string(message)});
    }
    std::vector<Popup> popups;
};

}  // namespace ui
