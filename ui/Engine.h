#pragma once

// The run-time's engine: the state behind the calls of Runtime.h, and the
// interface that drivers (the Qt front end, the scenario runner, the plant link)
// use to feed it operator input, timer ticks and posted work.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Model.h"
#include "ui/Runtime.h"
#include "ui/Services.h"

namespace ui {

// Runs the event loop for RunUserInterface.
class Driver {
public:
    virtual ~Driver() = default;
    // Returns when Engine::QuitRequested() has become true after a dispatch.
    virtual void Run() = 0;
    // Called from any thread when work was posted or a quit was asked.
    virtual void Wake() {}
};

// Result of an operator action.
enum class InputResult { Done, NoSuchControl, Dimmed, PanelHidden, NotInputKind };

class Engine {
public:
    static Engine& Get();

    // Set-up, before the program's main runs.
    void RegisterCallback(std::string name, Callback fn);
    bool HasCallback(std::string_view name) const;
    void SetClock(Clock* clock) { clock_ = clock; }
    void SetDriver(Driver* driver) { driver_ = driver; }
    void SetPrinter(PrintService* s) { printer_ = s; }
    void SetBeeper(BeepService* s) { beeper_ = s; }
    void SetPopups(PopupService* s) { popups_ = s; }
    void SetImages(ImageService* s) { images_ = s; }
    // The installed data folder, searched after the working directory.
    void SetDataDir(std::string dir) { data_dir_ = std::move(dir); }
    // Replaces the search for the panel file: this path, or none at all.
    void SetPanelFileOverride(std::optional<std::string> path) {
        panel_file_override_ = std::move(path);
        use_override_ = true;
    }
    void ClearPanelFileOverride() {
        panel_file_override_.reset();
        use_override_ = false;
    }
    void AddObserver(ModelObserver* observer) { observers_.push_back(observer); }
    void RemoveObserver(ModelObserver* observer);
    // Called after every timer callback (the plant link reads the outputs).
    void AddTickListener(std::function<void(const Panel&, const Control&)> listener) {
        tick_listeners_.push_back(std::move(listener));
    }

    const Clock& GetClock() const { return *clock_; }

    // Panels.
    Panel* FindPanel(int handle);
    Panel* FindPanelByConstant(std::string_view constant);
    const std::vector<std::unique_ptr<Panel>>& Panels() const { return panels_; }
    // Finds a command button by its callback name.
    std::pair<Panel*, Control*> FindButton(std::string_view callback);

    // Operator input: coerces the value to the control's range, stores it and
    // runs the callback with EVENT_COMMIT. Refused on dimmed controls and
    // hidden panels.
    InputResult CommitNumber(int panel, int control, double value);
    InputResult Press(int panel, int control);

    // Timers. Due times of whole-second timers are wall time, others monotonic.
    // Fires every timer whose due time has come, in panel-file order, and
    // reschedules each from the time it fired. Returns the number fired.
    int FireDueTimers();
    // Time until the next tick is due, or empty when every timer is suspended.
    std::optional<std::chrono::microseconds> TimeToNextTick() const;
    // Re-aligns whole-second timers after the wall clock stepped backwards by
    // at least a timer's interval, keeping the pace of its ticks. After a
    // shorter step back a timer keeps its due second, so that no wall second
    // ticks twice.
    void RealignTimers();
    // Moves a virtual clock forward by `by`, firing every tick that falls due
    // on the way, in time order, and the work posted meanwhile. Stops early
    // when a callback asks the loop to end.
    void AdvanceVirtualClock(VirtualClock& clock, std::chrono::microseconds by);

    // Work posted from any thread, run on the loop's thread between callbacks.
    void Post(std::function<void()> work);
    void RunPosted();

    bool QuitRequested() const { return quit_requested_; }
    void RequestQuit();
    bool Running() const { return running_; }

    // Used by the calls of Runtime.h.
    int Load(int parent, std::string_view file, int resource);
    int RunLoop();
    void Dispatch(const Panel& panel, const Control& control, int event);
    void Notify(const std::function<void(ModelObserver&)>& fn);
    void Printing(int attribute, int value);
    void Print(std::string_view text);
    void Beep();
    void Popup(std::string_view title, std::string_view message);
    // Writes the control's image under `path`, in a folder that exists. On
    // failure ImageFailure() says why.
    int SaveImage(const Panel& panel, const Control& control, bool withLabel,
                  std::string_view path);
    const std::string& ImageFailure() const { return image_failure_; }
    void ArmTimer(Control& timer);
    std::string ResolvePanelFile(std::string_view file) const;

    // Discards every panel and all state: for tests that run many programs.
    void Reset();

private:
    Engine();

    std::vector<std::pair<std::string, Callback>> callbacks_;
    std::vector<std::unique_ptr<Panel>> panels_;
    std::vector<std::unique_ptr<PanelFileDef>> files_;
    std::vector<std::pair<std::string, std::string>> failed_files_;  // path, message
    std::vector<ModelObserver*> observers_;
    std::vector<std::function<void(const Panel&, const Control&)>> tick_listeners_;

    SystemClock system_clock_;
    Clock* clock_ = &system_clock_;
    Driver* driver_ = nullptr;
    PrintService* printer_ = nullptr;
    BeepService* beeper_ = nullptr;
    PopupService* popups_ = nullptr;
    ImageService* images_ = nullptr;

    std::string data_dir_;
    std::optional<std::string> panel_file_override_;
    bool use_override_ = false;

    bool quit_requested_ = false;
    bool running_ = false;

    std::string image_failure_;

    std::map<int, int> print_attributes_;
    std::optional<PrintJob> print_group_;

    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace ui
