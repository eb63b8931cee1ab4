/*
 * Holds the table that ties each tank index to its controls, event texts and chart routine, and
 * the helpers that format and write to the main panel. The tick, start, stop and accept routines
 * go through these helpers, so the limits on times and set points are kept in one place.
 */
#include "treatment/TankPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/Records.h"

using namespace ui;

namespace treatment {

// The row order is the tank index used for Tanks and Config.Tank too.
const std::array<TankMembers, kTanks> kTankMembers = {{
    {kTankControls[0], " Tank 01", "             Tank 01 Started", " Tank 01 Finish", GraficaT1},
    {kTankControls[1], " Tank 02", "             Tank 02 Started", " Tank 02 Finish", GraficaT2},
    {kTankControls[2], " Tank 03", "             Tank 03 Started", " Tank 03 Finish", GraficaT3},
    {kTankControls[3], " Tank 04", "             Tank 04 Started", " Tank 04 Finish", GraficaT4},
    {kTankControls[4], " Tank 05", "             Tank 05 Started", " Tank 05 Finish", GraficaT5},
    {kTankControls[5], " Tank 06", "             Tank 06 Started", " Tank 06 Finish", GraficaT6},
}};

void PutStatus(TankStatus& status, std::string_view word) {
    status.fill('\0');
    // The last character stays null, so a longer word is cut and the text still ends.
    std::copy_n(word.begin(), std::min(word.size(), status.size() - 1), status.begin());
}

std::string Number2(int value) {
    char piece[16];  // room for any int
    std::snprintf(piece, sizeof piece, "%2d", value);
    return piece;
}

std::string ClockText(int hours, int minutes, int seconds) {
    // A time of 2, 5 and 0 reads " 2  :   5  :   0".
    return Number2(hours) + "  :  " + Number2(minutes) + "  :  " + Number2(seconds);
}

std::string ElapsedText(int hours, int minutes, int seconds) {
    return Number2(hours) + ":" + Number2(minutes) + ":" + Number2(seconds);
}

void ReadTreatmentTime(const TankMembers& tank, TreatmentState& t) {
    GetCtrlVal(Panels.hMainPanel, tank.Duration, t.TT);
    // A time outside the record's range would never count down to zero.
    t.TT = std::clamp(t.TT, kMinTreatmentMinutes, kMaxTreatmentMinutes);
}

void WriteTimeTexts(const TankMembers& tank, std::string_view text) {
    SetCtrlVal(Panels.hMainPanel, tank.StartTime, text);
    SetCtrlVal(Panels.hMainPanel, tank.EndTime, text);
    SetCtrlVal(Panels.hMainPanel, tank.Remaining, text);
}

void WriteSetPoint(const TankMembers& tank, double value) {
    // An infinite or NaN setting would otherwise reach the display through the ramp arithmetic.
    if (!std::isfinite(value)) return;
    SetCtrlVal(Panels.hMainPanel, tank.SetPoint, value);
}

}  // namespace treatment
