/*
 * Advances the treatments by one tick. The tick first takes in every tank's entered time and
 * counts its process seconds, then settles status, set point, countdown and lamp tank by tank. A
 * running tank holds set point 1, ramps to set point 2 and stays there until the countdown reaches
 * zero, which clears TCOM and sets TCOM2. TCOM2 makes the lamp blink, while TCOM with the switch
 * off raises the error panel.
 */
#include <cstdint>

#include "treatment/TankPanel.h"

using namespace ui;

namespace treatment {
namespace {

constexpr int kTicksPerMinute = 60;

// The ramp's set point after `steps` steps of a ramp of `length` ticks.
double RampValue(const TankConfig& config, std::int64_t length, int steps) {
    // A ramp of no length is a step straight to set point 2.
    if (length == 0) return config.SP2;
    // From 60 to 40 over 120 ticks, step 30 gives 60 - (20 / 120) * 30 = 55.
    return config.SP1 -
           ((config.SP1 - config.SP2) / static_cast<double>(length)) * static_cast<double>(steps);
}

// One tick of the set-point profile and the countdown of a running tank.
void Run(const TankMembers& tank, const TankConfig& config, TreatmentState& t) {
    // Wide products: a damaged settings file must not overflow them.
    const std::int64_t n1 = std::int64_t{kTicksPerMinute} * config.MinSP1;
    const std::int64_t n2 = std::int64_t{kTicksPerMinute} * config.MinSP1aSP2;

    if (t.SP1COM < n1) {
        PutStatus(t.STATUS, "SP1");
        WriteSetPoint(tank, config.SP1);
        ++t.SP1COM;
    }
    // Not an else: the tick that completes the hold also writes ramp step 0, and a hold of 0
    // minutes ramps at once.
    if (t.SP1COM >= n1) {
        // Steps 0 to n2 are written, so the last one lands on set point 2 and this branch need not
        // write it.
        if (t.SP1COM2 > n2) {
            PutStatus(t.STATUS, "SP2");
        } else {
            PutStatus(t.STATUS, "RAMP");
            t.SP1ASP2COM = RampValue(config, n2, t.SP1COM2);
            WriteSetPoint(tank, t.SP1ASP2COM);
            ++t.SP1COM2;
        }
    }

    // The start puts all minutes in MM: 150 becomes 2 h 30 min on the first tick.
    while (t.MM >= 60) {
        ++t.HH;
        t.MM -= 60;
    }
    --t.SS;
    if (t.SS < 0) {
        t.SS = 59;
        --t.MM;
    }
    if (t.MM < 0) {
        t.MM = 59;
        --t.HH;
    }
    SetCtrlVal(Panels.hMainPanel, tank.Remaining, ClockText(t.HH, t.MM, t.SS));

    if (t.HH == 0 && t.MM == 0 && t.SS == 0) {
        WriteTimeTexts(tank, kFinished);
        t.TCOM = 0;
        t.TCOM2 = 1;
        PutStatus(t.STATUS, "ENDED");
    }
}

// Repeats on every tick, beep included, until TCOM is cleared or the switch is on again.
void RaiseInterrupted(const TankMembers& tank, TreatmentState& t) {
    PutStatus(t.STATUS, "ERROR");
    WriteTimeTexts(tank, kError);
    SystemBeep();
    SetCtrlVal(Panels.hErrorTTPanel, tank.ErrorLed, 1);
    t.TCOM4 = 1;
    DisplayPanel(Panels.hErrorTTPanel);
}

void EndAlert(const TankMembers& tank, TreatmentState& t) {
    if (t.TCOM2 != 1) return;
    if (t.TCOM3 == 0) {
        SetCtrlVal(Panels.hMainPanel, tank.TreatLed, 1);
        t.TCOM3 = 1;
        SystemBeep();
    } else {
        SetCtrlVal(Panels.hMainPanel, tank.TreatLed, 0);
        t.TCOM3 = 0;
    }
}

}  // namespace

void TreatmentTick() {
    for (std::size_t i = 0; i < kTanks; ++i) ReadTreatmentTime(kTankMembers[i], Tanks[i].Treatment);
    // Counts on after the countdown has ended, for the total shown at the stop.
    for (TankRecord& r : Tanks)
        if (r.Treatment.Micro == 1) ++r.Treatment.SSS;
    for (std::size_t i = 0; i < kTanks; ++i)
        if (Tanks[i].SGraph == 1) kTankMembers[i].Grafica();

    for (std::size_t i = 0; i < kTanks; ++i) {
        const TankMembers& tank = kTankMembers[i];
        TreatmentState& t = Tanks[i].Treatment;
        SetCtrlVal(Panels.hMainPanel, tank.DurText, Number2(t.TT) + " MIN");
        if (t.TCOM != 1)
            PutStatus(t.STATUS, "IDLE");
        else if (t.Micro != 1)
            RaiseInterrupted(tank, t);
        else
            Run(tank, Config.Tank[i], t);
        EndAlert(tank, t);
    }
}

}  // namespace treatment
