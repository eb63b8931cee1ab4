#include "ui/qt/QtDriver.h"

#include <QEventLoop>

#include "ui/qt/FrontEnd.h"
#include "ui/qt/OperatorInput.h"
#include "ui/qt/TickSchedule.h"

namespace ui::qt {

QtDriver::QtDriver(Engine& engine) : engine_(engine), timer_([this] { OnTimer(); }) {
    OperatorInput::SetAfterDispatch([this] { AfterDispatch(); });
}

QtDriver::~QtDriver() { OperatorInput::SetAfterDispatch({}); }

void QtDriver::Run() {
    QEventLoop loop;
    loop_ = &loop;
    OnWake();  // work posted before the loop ran
    if (!engine_.QuitRequested()) loop.exec();
    loop_ = nullptr;
    timer_.Stop();
}

void QtDriver::Wake() {
    if (wake_pending_.exchange(true)) return;  // one queued call serves many posts
    QMetaObject::invokeMethod(
        this, [this] { OnWake(); }, Qt::QueuedConnection);
}

void QtDriver::OnWake() {
    wake_pending_ = false;
    {
        OperatorInput::Scope scope;
        const FrontEnd::Hold hold;
        engine_.RunPosted();
    }
    AfterDispatch();
}

void QtDriver::AfterDispatch() {
    if (engine_.QuitRequested()) {
        timer_.Stop();
        if (loop_ != nullptr) loop_->exit(0);
        return;
    }
    Rearm();
}

void QtDriver::Rearm() {
    if (in_round_) return;  // the round re-arms when it ends
    const auto wait = TickSchedule::NextWait(engine_);
    if (!wait) {
        timer_.Stop();  // every timer suspended: nothing runs until one is set
        return;
    }
    // Dispatches that come often must not keep pushing a due round away: an
    // earlier round stands (if nothing is due then, it only re-arms).
    if (timer_.IsActive() && timer_.Remaining() <= *wait) return;
    timer_.Start(*wait);
}

void QtDriver::OnTimer() {
    // A message box opened by a timer callback runs a nested loop: the round
    // in progress must not start again inside it.
    if (in_round_) return;
    in_round_ = true;
    {
        OperatorInput::Scope scope;
        const FrontEnd::Hold hold;  // the widgets are drawn after the round
        rounds_ += engine_.FireDueTimers() > 0 ? 1 : 0;
    }
    in_round_ = false;
    AfterDispatch();
}

std::optional<std::chrono::microseconds> QtDriver::Armed() const {
    if (!timer_.IsActive()) return std::nullopt;
    return timer_.Interval();
}

}  // namespace ui::qt
