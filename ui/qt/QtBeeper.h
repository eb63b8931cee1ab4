#pragma once

// The beep: a short tone through Qt Multimedia that never blocks the loop.
// Where there is no sound output it rings the desktop bell instead and says
// once on the console that alarms cannot sound, and on the main panel while
// it lasts, so nobody trusts silence.

#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <memory>

#include "ui/Services.h"

namespace ui::qt {

class QtBeeper final : public BeepService {
public:
    QtBeeper();
    void Beep() override;
    bool Audible() const;
    bool Warned() const { return warned_; }

private:
    // The tone is loaded only once there is an output to play it on: Qt's
    // sample loader runs on a thread of its own and is wasted without one.
    void LoadTone();
    // Shows or clears the notice as there is an output or not.
    void Check();
    void WarnOnce();

    QMediaDevices devices_;  // tells when an output comes or goes
    QTemporaryDir dir_;
    std::unique_ptr<QSoundEffect> effect_;
    bool warned_ = false;
};

}  // namespace ui::qt
