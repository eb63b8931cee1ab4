#pragma once

// The one road from a widget to the engine: operator commits and presses.
// While a callback runs (a message popup keeps it open), further operator
// input is refused, so no callback is entered twice by its own control.

#include <functional>

namespace ui::qt {

class OperatorInput {
public:
    // Both return true when the engine took the input and ran the callback.
    static bool Commit(int panel, int control, double value);
    static bool Press(int panel, int control);

    // Runs after every dispatch: the driver ends the loop on a quit request
    // and re-arms its timer.
    static void SetAfterDispatch(std::function<void()> hook);
    static void AfterDispatch();

    // True while a callback runs; the driver marks its timer rounds and posted work too.
    static bool Busy() { return depth_ > 0; }

    // Marks a dispatch for as long as it lives.
    class Scope {
    public:
        Scope() { ++depth_; }
        ~Scope() { --depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline int depth_ = 0;
    static inline std::function<void()> after_;
};

}  // namespace ui::qt
