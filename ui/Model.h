#pragma once

// The panel model: the loaded panels and their controls with values, dimming,
// table cells, chart points and timer state. It is the one truth that the Qt
// front end draws and the scenario runner inspects.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/PanelFile.h"
#include "ui/Runtime.h"

namespace ui {

// Time to the microsecond. Wall time counts from the epoch and may step; monotonic
// time never steps, and only differences between its readings mean anything.
using WallTime = std::chrono::sys_time<std::chrono::microseconds>;
struct MonoClock {  // a tag: the readings come from a Clock
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonoClock, duration>;
    static constexpr bool is_steady = true;
};
using MonoTime = MonoClock::time_point;

// Plain numbers for the edges that take them: the run-time calls, Qt, text.
// Whole seconds as time_t counts them, rounded down.
constexpr std::time_t EpochSeconds(WallTime t) {
    return static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count());
}
// Milliseconds, cut toward zero, as QDateTime takes them.
constexpr std::int64_t EpochMillis(WallTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
constexpr std::int64_t MonoMicros(MonoTime t) { return t.time_since_epoch().count(); }

struct StripChartState {
    std::vector<std::deque<double>> traces;  // bounded to the definition's history
    std::int64_t total_points = 0;           // points received since load
};

// A timer's interval as set, which need not be a whole number of seconds.
using Interval = std::chrono::duration<double>;

// When a timer ticks next: whole-second timers on the wall clock, the others
// on the monotonic one.
using DueTime = std::variant<WallTime, MonoTime>;

struct TimerState {
    Interval interval{1.0};
    bool enabled = true;
    std::optional<DueTime> due;     // empty: suspended
    std::optional<MonoTime> fired;  // of the last tick
    // Wall and monotonic time, read together when a whole-second due time was set.
    WallTime set_wall{};
    MonoTime set_mono{};
};

struct Control {
    const ControlDef* def = nullptr;
    int int_value = 0;
    double real_value = 0.0;  // float controls hold a float-rounded value
    std::string text_value;
    bool dimmed = false;
    bool alert = false;              // drawn to stand out
    std::vector<std::string> cells;  // table: row-major, rows x columns
    StripChartState chart;
    TimerState timer;
    Callback callback = nullptr;  // bound by name at load
    int arm_count = 0;            // lets a firing timer see that it was re-armed

    // A numeric control's value as a double, whatever its data type.
    double Number() const {
        return def->type == ValueType::Int ? static_cast<double>(int_value) : real_value;
    }

    const std::string& Cell(int column, int row) const {
        const int index = (row - 1) * def->columns + (column - 1);
        return cells[static_cast<std::size_t>(index)];
    }
};

struct Panel {
    int handle = 0;
    int parent = 0;
    const PanelDef* def = nullptr;
    int file_index = 0;  // position of the panel in the panel file
    bool shown = false;
    std::vector<Control> controls;  // in file order

    Control* Find(int number);
    const Control* Find(int number) const;
    Control* FindByConstant(std::string_view constant);
};

// Told of every change to the model, after it happened.
class ModelObserver {
public:
    virtual ~ModelObserver() = default;
    virtual void PanelLoaded(const Panel& /*panel*/) {}
    virtual void PanelShown(const Panel& /*panel*/, bool /*shown*/) {}
    virtual void ValueChanged(const Panel& /*panel*/, const Control& /*control*/) {}
    virtual void DimmedChanged(const Panel& /*panel*/, const Control& /*control*/) {}
    virtual void AlertChanged(const Panel& /*panel*/, const Control& /*control*/) {}
    virtual void CellChanged(const Panel& /*panel*/, const Control& /*control*/, int /*column*/,
                             int /*row*/) {}
    virtual void ChartPlotted(const Panel& /*panel*/, const Control& /*control*/) {}
};

}  // namespace ui
