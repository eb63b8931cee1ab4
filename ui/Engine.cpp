/*
 * Runs the panels: loads them from panel files, keeps their control values, fires their timers and
 * passes operator input to the registered callbacks. Load copies the starting values out of a
 * parsed definition, which the panels go on pointing to, and arms the timers. The event loop
 * driver, or AdvanceVirtualClock, asks for the next due time, fires what is due and runs posted
 * work. Input is checked, stored and shown to the observers before the callback runs. Whole-second
 * timers follow the wall clock and the others a monotonic one, which is why a clock set back needs
 * RealignTimers.
 */
#include "ui/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ui/Notices.h"

namespace ui {
namespace {

using std::chrono::microseconds;

constexpr microseconds kShortestInterval = std::chrono::milliseconds(1);  // never a busy loop
constexpr microseconds kHalfSecond = std::chrono::milliseconds(500);

WallTime FloorToSecond(WallTime t) { return std::chrono::floor<std::chrono::seconds>(t); }

bool WholeSeconds(Interval interval) {
    const double s = interval.count();
    // 2.0 passes and 1.5 does not. The upper bound keeps the period far inside the range of a
    // 64-bit count of microseconds.
    return s >= 1.0 && s <= 1e9 && s == std::floor(s);
}

// The interval as the microseconds a monotonic timer waits.
microseconds Step(Interval interval) {
    // An interval of 0.0002 s is 200 microseconds and is raised to 1 ms.
    return std::max(
        kShortestInterval,
        microseconds(std::llround(std::chrono::duration<double, std::micro>(interval).count())));
}

// A whole-second interval.
microseconds Period(Interval interval) {
    return std::chrono::duration_cast<std::chrono::seconds>(interval);
}

// How long until `due` on its own clock; not positive once it has come.
microseconds Until(const DueTime& due, WallTime wall, MonoTime mono) {
    if (const WallTime* at = std::get_if<WallTime>(&due)) return *at - wall;
    return std::get<MonoTime>(due) - mono;
}

// The first whole second a period from now.
void SetWallDue(TimerState& t, const Clock& clock) {
    // Both clocks are kept so that RealignTimers can tell a stepped wall clock from time that has
    // really passed. At 10.3 s a 5 s timer becomes due at 15.0, so the first wait may be up to a
    // second short of the period.
    t.set_wall = clock.WallNow();
    t.set_mono = clock.MonotonicNow();
    t.due = FloorToSecond(t.set_wall) + Period(t.interval);
}

bool ValidInterval(Interval interval) {
    // Also turns away NaN and infinity, which have no due time.
    return std::isfinite(interval.count()) && interval > Interval::zero();
}

bool IsInputKind(ControlKind kind) {
    return kind == ControlKind::Numeric || kind == ControlKind::Switch;
}

}  // namespace

Control* Panel::Find(int number) {
    for (auto& c : controls)
        if (c.def->number == number) return &c;
    return nullptr;
}

const Control* Panel::Find(int number) const { return const_cast<Panel*>(this)->Find(number); }

Control* Panel::FindByConstant(std::string_view constant) {
    for (auto& c : controls)
        if (c.def->constant == constant) return &c;
    return nullptr;
}

WallTime SystemClock::WallNow() const {
    return std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now());
}

MonoTime SystemClock::MonotonicNow() const {
    return MonoTime(std::chrono::duration_cast<microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()));
}

Engine::Engine() = default;

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

void Engine::RegisterCallback(std::string name, Callback fn) {
    // A name registered again takes the new function, but controls already loaded keep the pointer
    // they were given in Load.
    for (auto& [n, f] : callbacks_) {
        if (n == name) {
            f = fn;
            return;
        }
    }
    callbacks_.emplace_back(std::move(name), fn);
}

bool Engine::HasCallback(std::string_view name) const {
    return std::any_of(callbacks_.begin(), callbacks_.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

void Engine::RemoveObserver(ModelObserver* observer) { std::erase(observers_, observer); }

Panel* Engine::FindPanel(int handle) {
    // Handles are positions counted from 1: handle 3 is panels_[2]. Zero, negative and too large
    // handles give null.
    if (handle < 1 || handle > static_cast<int>(panels_.size())) return nullptr;
    return panels_[static_cast<std::size_t>(handle - 1)].get();
}

Panel* Engine::FindPanelByConstant(std::string_view constant) {
    for (auto& p : panels_)
        if (p->def->constant == constant) return p.get();
    return nullptr;
}

// With several matches the first one in load order is returned.
std::pair<Panel*, Control*> Engine::FindButton(std::string_view callback) {
    for (auto& p : panels_)
        for (auto& c : p->controls)
            if (c.def->kind == ControlKind::Button && c.def->callback == callback)
                return {p.get(), &c};
    return {nullptr, nullptr};
}

std::string Engine::ResolvePanelFile(std::string_view file) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link that leads nowhere is there, so it is reported rather than passed over.
    auto there = [&ec](const std::string& path) {
        return fs::exists(fs::symlink_status(path, ec));
    };
    // An override replaces the search altogether: when its file is absent, the usual places are
    // not tried.
    if (use_override_) {
        if (!panel_file_override_) return {};
        return there(*panel_file_override_) ? *panel_file_override_ : std::string{};
    }
    std::string name(file);
    // A name with a slash is taken as a path as it stands. A bare name is tried in the working
    // folder, then in the data folder.
    if (name.find('/') != std::string::npos) return there(name) ? name : std::string{};
    if (there(name)) return name;
    if (!data_dir_.empty()) {
        const fs::path installed = fs::path(data_dir_) / name;
        if (there(installed.string())) return installed.string();
    }
    return {};
}

int Engine::Load(int parent, std::string_view file, int resource) {
    const std::string path = ResolvePanelFile(file);
    if (path.empty()) {
        std::cerr << file << ": panel file not found\n";
        return kErrPanelFile;
    }
    // A file is parsed once and shared by its panels, so later edits to it are not seen until
    // Reset.
    const PanelFileDef* def = nullptr;
    for (auto& f : files_)
        if (f->path == path) def = f.get();
    if (def == nullptr) {
        for (auto& [failed, message] : failed_files_)
            if (failed == path) return kErrPanelFile;  // already reported
        // The reader gets a test for callback names, so callbacks have to be registered before the
        // first panel of a file is loaded.
        Result<PanelFileDef> result =
            ReadPanelFile(path, [this](std::string_view name) { return HasCallback(name); });
        if (!result) {
            std::cerr << result.error().message << '\n';
            failed_files_.emplace_back(path, result.error().message);
            return kErrPanelFile;
        }
        // Held by pointer, so that growth of files_ does not move a definition that panels and
        // controls point into.
        files_.push_back(std::make_unique<PanelFileDef>(std::move(result.value())));
        def = files_.back().get();
    }
    const PanelDef* panelDef = nullptr;
    int fileIndex = 0;
    for (std::size_t i = 0; i < def->panels.size(); ++i) {
        if (def->panels[i].resource == resource) {
            panelDef = &def->panels[i];
            fileIndex = static_cast<int>(i);
        }
    }
    if (panelDef == nullptr) {
        std::cerr << path << ": no panel with resource number " << resource << '\n';
        return kErrNoResource;
    }

    auto panel = std::make_unique<Panel>();
    // Matches the place the panel takes at push_back below, which is what FindPanel relies on. A
    // load that failed above has used up no handle.
    panel->handle = static_cast<int>(panels_.size()) + 1;
    panel->parent = parent;
    panel->def = panelDef;
    panel->file_index = fileIndex;
    panel->controls.reserve(panelDef->controls.size());
    for (const ControlDef& cd : panelDef->controls) {
        Control c;
        c.def = &cd;
        c.dimmed = cd.dimmed;
        switch (cd.type) {
            case ValueType::Int:
                c.int_value = static_cast<int>(std::llround(cd.number_value));
                break;
            case ValueType::Float:
                // Rounded through float, so that the control holds a value a float can represent:
                // 0.1 becomes about 0.1000000015.
                c.real_value = static_cast<float>(cd.number_value);
                break;
            case ValueType::Double:
                c.real_value = cd.number_value;
                break;
            case ValueType::Text:
                c.text_value = cd.text_value;
                break;
            case ValueType::None:
                break;
        }
        if (cd.kind == ControlKind::Table)
            c.cells.assign(static_cast<std::size_t>(cd.rows) * static_cast<std::size_t>(cd.columns),
                           std::string{});
        if (cd.kind == ControlKind::StripChart)
            c.chart.traces.assign(static_cast<std::size_t>(cd.traces), {});
        // Bound once, here. A control whose name finds no function keeps a null callback, which
        // Dispatch passes over.
        for (auto& [name, fn] : callbacks_)
            if (name == cd.callback) c.callback = fn;
        // Timers run from the load on, whether or not the panel is shown.
        if (cd.kind == ControlKind::Timer) {
            c.timer.interval = Interval(cd.interval);
            c.timer.enabled = cd.enabled;
            ArmTimer(c);
        }
        panel->controls.push_back(std::move(c));
    }
    panels_.push_back(std::move(panel));
    const Panel& loaded = *panels_.back();
    // Sent after the panel has joined panels_, so an observer can already look it up by its
    // handle.
    Notify([&](ModelObserver& o) { o.PanelLoaded(loaded); });
    ShowNoticesOn(*panels_.back());
    return loaded.handle;
}

void Engine::ArmTimer(Control& timer) {
    TimerState& t = timer.timer;
    // Counted even when the timer ends up disarmed: FireDueTimers compares the count to learn
    // whether a callback has touched its own timer.
    ++timer.arm_count;
    if (!t.enabled || !ValidInterval(t.interval)) {
        t.due.reset();
        return;
    }
    if (WholeSeconds(t.interval)) {
        SetWallDue(t, *clock_);
    } else {
        t.due = clock_->MonotonicNow() + Step(t.interval);
    }
}

namespace {

struct DueTimer {
    Panel* panel;
    Control* control;
};

}  // namespace

// Collects the due timers first and fires them afterwards, because a callback may load panels and
// so change panels_ during a walk over it. The collected pointers stay good, as panels are held by
// pointer. Returns how many ticks were sent.
int Engine::FireDueTimers() {
    std::vector<DueTimer> due;
    std::vector<Panel*> order;
    for (auto& p : panels_) order.push_back(p.get());
    // Panels fire in their order in the panel file; those with the same place keep their load
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Panel* a, const Panel* b) { return a->file_index < b->file_index; });
    // One reading for the whole round: a timer that falls due while callbacks run waits for the
    // next round.
    const WallTime wall = clock_->WallNow();
    const MonoTime mono = clock_->MonotonicNow();
    for (Panel* p : order) {
        for (auto& c : p->controls) {
            if (c.def->kind != ControlKind::Timer || !c.timer.due) continue;
            if (Until(*c.timer.due, wall, mono) <= microseconds::zero()) due.push_back({p, &c});
        }
    }
    int fired = 0;
    for (auto [panel, control] : due) {
        if (quit_requested_) break;
        TimerState& t = control->timer;
        if (!t.due) continue;  // suspended by an earlier callback of this round
        // Taken before the callback, which may change both.
        const int armed = control->arm_count;
        const DueTime dueAt = *t.due;
        Dispatch(*panel, *control, EVENT_TIMER_TICK);
        t.fired = mono;
        ++fired;
        // Listeners hear of the tick even when the callback has suspended or re-armed the timer.
        for (auto& listener : tick_listeners_) listener(*panel, *control);
        if (control->arm_count != armed || !t.due) continue;  // its callback re-armed it
        if (std::holds_alternative<WallTime>(dueAt)) {
            // Counts from the time now, so seconds lost to a slow callback are skipped: a 1 s
            // timer whose callback ends at 12.4 is next due at 13.0.
            SetWallDue(t, *clock_);
        } else {
            // Missed ticks are not made up: move on to the next due time.
            const microseconds step = Step(t.interval);
            const MonoTime now = clock_->MonotonicNow();
            MonoTime next = std::get<MonoTime>(dueAt) + step;
            // Stays on the timer's own grid and lands strictly after now. With a 100 ms step, due
            // at 1000 and now 1350, next starts at 1100 and moves (250 / 100 + 1) * 100 = 300 on,
            // to 1400.
            if (next <= now) next += ((now - next) / step + 1) * step;
            t.due = next;
        }
    }
    return fired;
}

// Empty when no timer is armed, zero when one is overdue. Timers on both clocks can be compared
// because each is first turned into a wait.
std::optional<microseconds> Engine::TimeToNextTick() const {
    std::optional<microseconds> best;
    const WallTime wall = clock_->WallNow();
    const MonoTime mono = clock_->MonotonicNow();
    for (auto& p : panels_) {
        for (auto& c : p->controls) {
            if (c.def->kind != ControlKind::Timer || !c.timer.due) continue;
            const microseconds wait =
                std::max(microseconds::zero(), Until(*c.timer.due, wall, mono));
            if (!best || wait < *best) best = wait;
        }
    }
    return best;
}

// Without this, a clock set back an hour would leave the whole-second timers silent for that hour.
// Monotonic timers are not affected and are skipped.
void Engine::RealignTimers() {
    const WallTime wall = clock_->WallNow();
    const MonoTime mono = clock_->MonotonicNow();
    for (auto& p : panels_) {
        for (auto& c : p->controls) {
            TimerState& t = c.timer;
            if (c.def->kind != ControlKind::Timer || !t.due ||
                !std::holds_alternative<WallTime>(*t.due))
                continue;
            const microseconds period = Period(t.interval);
            // A due time within one period is in order. A clock that went forward also ends here,
            // its due time being nearer or past.
            if (std::get<WallTime>(*t.due) - wall <= period) continue;
            // How far the wall clock went back since the due time was set. Less
            // than a period: the seconds since come again, and none of them must
            // tick twice, so the due second stands; the wait is under two periods.
            const microseconds back =
                std::max(microseconds::zero(), mono - t.set_mono) - (wall - t.set_wall);
            if (back < period) continue;
            ArmTimer(c);  // the clock went back: at the latest the next whole period
            // With no tick yet there is no pace to keep, and the new due time stands.
            if (!t.fired) continue;
            // Keeps the pace of the last tick: the boundary nearest a period after it,
            // but none passed over half a second ago. A step noticed only as a
            // second begins (the driver's next wake) so loses none of its tick.
            const WallTime target = wall + (*t.fired + period - mono);
            // With a 1 s period, the wall at 20.1 and the last tick 0.9 s ago, the target is 20.2
            // and the due time 20.0, which fires at once instead of at 21.0. The bounds cannot
            // cross, since the period is at least a second.
            t.due = std::clamp(FloorToSecond(target + kHalfSecond),
                               FloorToSecond(wall + kHalfSecond), std::get<WallTime>(*t.due));
        }
    }
}

// Moves from one due time to the next, so that callbacks see the time their tick was due instead
// of the end of the jump. `clock` has to be the engine's own clock, because TimeToNextTick reads
// clock_. From 0 to 2.5 s a 1 s timer fires at 1 and 2, and the clock then goes to 2.5.
void Engine::AdvanceVirtualClock(VirtualClock& clock, microseconds by) {
    const WallTime target = clock.WallNow() + by;
    while (!quit_requested_) {
        const std::optional<microseconds> wait = TimeToNextTick();
        // A timer due exactly at the target still fires.
        if (!wait || clock.WallNow() + *wait > target) break;
        clock.Set(clock.WallNow() + *wait);
        FireDueTimers();
        RunPosted();
    }
    // After a quit the clock stays at the moment the quit was asked for.
    if (!quit_requested_) clock.Set(target);
}

void Engine::Post(std::function<void()> work) {
    {
        std::lock_guard lock(posted_mutex_);
        posted_.push_back(std::move(work));
    }
    // Woken after the lock is released, so the loop need not wait for it.
    if (driver_ != nullptr) driver_->Wake();
}

void Engine::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(posted_mutex_);
        // Swapped out under the lock and run without it, so that work may itself call Post; what
        // it adds waits for the next call.
        work.swap(posted_);
    }
    for (auto& w : work) w();
}

void Engine::RequestQuit() {
    // Stays set until Reset. FireDueTimers and AdvanceVirtualClock check it between callbacks, so
    // a callback already running finishes.
    quit_requested_ = true;
    if (driver_ != nullptr) driver_->Wake();
}

int Engine::RunLoop() {
    if (driver_ == nullptr) {
        std::cerr << "RunUserInterface: no event loop driver installed\n";
        return -1;
    }
    running_ = true;
    driver_->Run();
    running_ = false;
    return 0;
}

void Engine::Dispatch(const Panel& panel, const Control& control, int event) {
    if (control.callback == nullptr) return;
    control.callback(panel.handle, control.def->number, event, nullptr, 0, 0);
}

void Engine::Notify(const std::function<void(ModelObserver&)>& fn) {
    // Walks observers_ itself, so an observer must not add or remove observers while it is being
    // notified.
    for (ModelObserver* o : observers_) fn(*o);
}

// A refused input changes nothing and sends no event. An accepted one is stored first, so that
// observers and then the callback find the new value in the control.
InputResult Engine::CommitNumber(int panelHandle, int number, double value) {
    Panel* panel = FindPanel(panelHandle);
    Control* c = panel != nullptr ? panel->Find(number) : nullptr;
    if (c == nullptr) return InputResult::NoSuchControl;
    if (!IsInputKind(c->def->kind) || c->def->indicator) return InputResult::NotInputKind;
    if (c->dimmed) return InputResult::Dimmed;
    if (!panel->shown) return InputResult::PanelHidden;
    const ControlDef& d = *c->def;
    if (d.kind == ControlKind::Switch) {
        c->int_value = value != 0.0 ? 1 : 0;
    } else {
        // NaN would pass through the limits below and has no integer value. It becomes the
        // minimum, or 0 without one, and is then still held to the maximum.
        if (std::isnan(value)) value = d.min.value_or(0.0);
        if (d.min) value = std::max(value, *d.min);
        if (d.max) value = std::min(value, *d.max);
        switch (d.type) {
            case ValueType::Int:
                // Clamped before the conversion, which an int could not hold otherwise: 3e9
                // becomes 2147483647. Halves round away from zero, so 2.5 gives 3.
                value = std::clamp(value, -2147483648.0, 2147483647.0);
                c->int_value = static_cast<int>(std::llround(value));
                break;
            case ValueType::Float:
                c->real_value = static_cast<float>(value);
                break;
            default:
                c->real_value = value;
                break;
        }
    }
    Notify([&](ModelObserver& o) { o.ValueChanged(*panel, *c); });
    Dispatch(*panel, *c, EVENT_COMMIT);
    return InputResult::Done;
}

// A button holds no value, so the observers are not told and only the callback runs.
InputResult Engine::Press(int panelHandle, int number) {
    Panel* panel = FindPanel(panelHandle);
    Control* c = panel != nullptr ? panel->Find(number) : nullptr;
    if (c == nullptr) return InputResult::NoSuchControl;
    if (c->def->kind != ControlKind::Button) return InputResult::NotInputKind;
    if (c->dimmed) return InputResult::Dimmed;
    if (!panel->shown) return InputResult::PanelHidden;
    Dispatch(*panel, *c, EVENT_COMMIT);
    return InputResult::Done;
}

// Remembers the attribute for later jobs. For the group attribute, 0 opens a group and any other
// value closes it and submits its texts as one job; closing when none is open does nothing.
void Engine::Printing(int attribute, int value) {
    print_attributes_[attribute] = value;
    if (attribute != kPrintAttrGroup) return;
    if (value == 0) {
        // Opening again keeps the texts already gathered.
        if (!print_group_) print_group_.emplace();
        return;
    }
    if (print_group_) {
        PrintJob job = std::move(*print_group_);
        print_group_.reset();
        // Taken at the close, so attributes set while the group was open hold for the whole job.
        job.attributes = print_attributes_;
        if (printer_ != nullptr) printer_->Submit(std::move(job));
    }
}

void Engine::Print(std::string_view text) {
    // Inside a group the text is only gathered; outside one it is a job of its own. Without a
    // printer the job is dropped.
    if (print_group_) {
        print_group_->texts.emplace_back(text);
        return;
    }
    PrintJob job;
    job.texts.emplace_back(text);
    job.attributes = print_attributes_;
    if (printer_ != nullptr) printer_->Submit(std::move(job));
}

void Engine::Beep() {
    if (beeper_ != nullptr) beeper_->Beep();
}

void Engine::Popup(std::string_view title, std::string_view message) {
    if (popups_ != nullptr) popups_->Show(title, message);
}

int Engine::SaveImage(const Panel& panel, const Control& control, bool withLabel,
                      std::string_view path) {
    // Cleared first, so that the text always belongs to the latest call and is empty after a
    // success.
    image_failure_.clear();
    if (images_ == nullptr) {
        image_failure_ = "no image writer";
    } else if (auto written =
                   images_->WriteControlImage(panel, control, withLabel, std::string(path));
               !written) {
        image_failure_ = written.error().message;
    } else {
        return 0;
    }
    return kErrService;
}

void Engine::Reset() {
    DropNotices();
    // Panels go before files_, because they point into its definitions. Registered callbacks, the
    // clock and the driver stay for the next use.
    panels_.clear();
    files_.clear();
    failed_files_.clear();
    observers_.clear();
    tick_listeners_.clear();
    quit_requested_ = false;
    running_ = false;
    print_attributes_.clear();
    print_group_.reset();
    ClearPanelFileOverride();
    // Work posted but not yet run is dropped, under the lock because Post may be adding to it.
    std::lock_guard lock(posted_mutex_);
    posted_.clear();
}

}  // namespace ui
