#include "treatment/TankPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/Records.h"

using namespace ui;

namespace treatment {

const std::array<TankMembers, kTanks> kTankMembers = {{
    {MAINPANEL_SWITCH_T1, MAINPANEL_DURATION_T1, MAINPANEL_DURTEXT_T1, MAINPANEL_STARTTIME_T1,
     MAINPANEL_ENDTIME_T1, MAINPANEL_REMAINING_T1, MAINPANEL_TREATLED_T1, MAINPANEL_SETPOINT_T1,
     ERRORTTPANEL_LED_T1, " Tank 01", "             Tank 01 Started", " Tank 01 Finish", GraficaT1},
    {MAINPANEL_SWITCH_T2, MAINPANEL_DURATION_T2, MAINPANEL_DURTEXT_T2, MAINPANEL_STARTTIME_T2,
     MAINPANEL_ENDTIME_T2, MAINPANEL_REMAINING_T2, MAINPANEL_TREATLED_T2, MAINPANEL_SETPOINT_T2,
     ERRORTTPANEL_LED_T2, " Tank 02", "             Tank 02 Started", " Tank 02 Finish", GraficaT2},
    {MAINPANEL_SWITCH_T3, MAINPANEL_DURATION_T3, MAINPANEL_DURTEXT_T3, MAINPANEL_STARTTIME_T3,
     MAINPANEL_ENDTIME_T3, MAINPANEL_REMAINING_T3, MAINPANEL_TREATLED_T3, MAINPANEL_SETPOINT_T3,
     ERRORTTPANEL_LED_T3, " Tank 03", "             Tank 03 Started", " Tank 03 Finish", GraficaT3},
    {MAINPANEL_SWITCH_T4, MAINPANEL_DURATION_T4, MAINPANEL_DURTEXT_T4, MAINPANEL_STARTTIME_T4,
     MAINPANEL_ENDTIME_T4, MAINPANEL_REMAINING_T4, MAINPANEL_TREATLED_T4, MAINPANEL_SETPOINT_T4,
     ERRORTTPANEL_LED_T4, " Tank 04", "             Tank 04 Started", " Tank 04 Finish", GraficaT4},
    {MAINPANEL_SWITCH_T5, MAINPANEL_DURATION_T5, MAINPANEL_DURTEXT_T5, MAINPANEL_STARTTIME_T5,
     MAINPANEL_ENDTIME_T5, MAINPANEL_REMAINING_T5, MAINPANEL_TREATLED_T5, MAINPANEL_SETPOINT_T5,
     ERRORTTPANEL_LED_T5, " Tank 05", "             Tank 05 Started", " Tank 05 Finish", GraficaT5},
    {MAINPANEL_SWITCH_T6, MAINPANEL_DURATION_T6, MAINPANEL_DURTEXT_T6, MAINPANEL_STARTTIME_T6,
     MAINPANEL_ENDTIME_T6, MAINPANEL_REMAINING_T6, MAINPANEL_TREATLED_T6, MAINPANEL_SETPOINT_T6,
     ERRORTTPANEL_LED_T6, " Tank 06", "             Tank 06 Started", " Tank 06 Finish", GraficaT6},
}};

void PutStatus(TankStatus& status, std::string_view word) {
    status.fill('\0');
    std::copy_n(word.begin(), std::min(word.size(), status.size() - 1), status.begin());
}

std::string Number2(int value) {
    char piece[16];  // room for any int
    std::snprintf(piece, sizeof piece, "%2d", value);
    return piece;
}

std::string ClockText(int hours, int minutes, int seconds) {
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
    if (!std::isfinite(value)) return;
    SetCtrlVal(Panels.hMainPanel, tank.SetPoint, value);
}

}  // namespace treatment
