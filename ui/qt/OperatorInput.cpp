/*
 * Hands operator input to the engine one dispatch at a time; refused input returns false without
 * running the hook.
 */
#include "ui/qt/OperatorInput.h"

#include "ui/Engine.h"

namespace ui::qt {

bool OperatorInput::Commit(int panel, int control, double value) {
    if (Busy()) return false;
    InputResult result;
    {
        // The inner block ends the scope before AfterDispatch, so the hook already finds Busy()
        // false.
        Scope scope;
        result = Engine::Get().CommitNumber(panel, control, value);
    }
    AfterDispatch();
    return result == InputResult::Done;
}

bool OperatorInput::Press(int panel, int control) {
    if (Busy()) return false;
    InputResult result;
    {
        Scope scope;
        result = Engine::Get().Press(panel, control);
    }
    AfterDispatch();
    return result == InputResult::Done;
}

void OperatorInput::SetAfterDispatch(std::function<void()> hook) { after_ = std::move(hook); }

void OperatorInput::AfterDispatch() {
    if (after_) after_();
}

}  // namespace ui::qt
