/*
 * Lets a test play the operator and the treatment timer by hand, then read back what the program
 * shows and holds. Inputs go through the engine as committed values, while ticks and the error
 * panel's button call their callbacks directly. Tick moves the shared virtual clock before each
 * call, so a test controls the exact second at which the treatment code runs. Set the clock first,
 * then start a tank, then tick; the readers change nothing.
 */
#pragma once

// The program's panels on a virtual clock, with fresh process data, for
// driving the treatment callbacks directly (no other timer runs).

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/Quelmara.h"
#include "tests/support/ProgramFixture.h"
#include "treatment/Treatment.h"
#include "ui/Engine.h"

namespace treatment_test {

// In this and the next three tables entry n - 1 belongs to tank n, so the order of the constants
// matters.
inline constexpr int kSwitch[kTanks] = {MAINPANEL_SWITCH_T1, MAINPANEL_SWITCH_T2,
                                        MAINPANEL_SWITCH_T3, MAINPANEL_SWITCH_T4,
                                        MAINPANEL_SWITCH_T5, MAINPANEL_SWITCH_T6};
inline constexpr int kDuration[kTanks] = {MAINPANEL_DURATION_T1, MAINPANEL_DURATION_T2,
                                          MAINPANEL_DURATION_T3, MAINPANEL_DURATION_T4,
                                          MAINPANEL_DURATION_T5, MAINPANEL_DURATION_T6};
inline constexpr int kSetPoint[kTanks] = {MAINPANEL_SETPOINT_T1, MAINPANEL_SETPOINT_T2,
                                          MAINPANEL_SETPOINT_T3, MAINPANEL_SETPOINT_T4,
                                          MAINPANEL_SETPOINT_T5, MAINPANEL_SETPOINT_T6};
inline constexpr int kErrorLed[kTanks] = {ERRORTTPANEL_LED_T1, ERRORTTPANEL_LED_T2,
                                          ERRORTTPANEL_LED_T3, ERRORTTPANEL_LED_T4,
                                          ERRORTTPANEL_LED_T5, ERRORTTPANEL_LED_T6};

class TreatmentTest : public testing_support::ProgramFixture {
protected:
    // 2008-01-05 at the given time of day, UTC.
    void SetClock(int hour, int minute, int second) {
        // Midnight in seconds since 1970. SetClock(1, 2, 3) adds 3600 + 120 + 3 = 3723 seconds to
        // it.
        const ui::WallTime midnight{std::chrono::seconds(1199491200)};
        clock.Set(midnight + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                  std::chrono::seconds(second));
    }

    // The operator turns tank n's switch (1..6).
    void Switch(int n, int value) {
        // A failed ASSERT here ends only this helper; the test marks the failure and goes on.
        ASSERT_EQ(ui::Engine::Get().CommitNumber(Panels.hMainPanel, kSwitch[n - 1], value),
                  ui::InputResult::Done);
    }
    // The operator sets the treatment time; the next tick takes it.
    void Duration(int n, int minutes) {
        ASSERT_EQ(ui::Engine::Get().CommitNumber(Panels.hMainPanel, kDuration[n - 1], minutes),
                  ui::InputResult::Done);
    }
    // Sets the time, ticks once so the tank takes it, and switches on.
    void StartTank(int n, int minutes) {
        // The tick costs a second: with the clock at 10:00:00, the tank is switched on at
        // 10:00:01.
        Duration(n, minutes);
        Tick();
        Switch(n, 1);
    }

    // Treatment ticks, one second apart on the clock.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the call, so Tick(3) from 10:00:00 runs the callback at
            // 10:00:01, 10:00:02 and 10:00:03.
            clock.Set(clock.WallNow() + std::chrono::seconds(1));
            Set_Point_And_Treatment_Time(Panels.hMainPanel, MAINPANEL_TREATTIMER,
                                         ui::EVENT_TIMER_TICK, nullptr, 0, 0);
        }
    }
    // Takes the event as a parameter so that a test can also send one that is not a commit.
    void Accept(int event = ui::EVENT_COMMIT) {
        BAceptar_Error_TT(Panels.hErrorTTPanel, ERRORTTPANEL_ACCEPT, event, nullptr, 0, 0);
    }

    // A reference to the program's own data: writing through it changes the tank. Tanks count from
    // 1 here and from 0 in the array.
    static TreatmentState& State(int n) { return Tanks[static_cast<std::size_t>(n - 1)].Treatment; }
    static std::string Status(int n) { return State(n).STATUS.data(); }
    static std::string Text(int control) {
        std::string text;
        ui::GetCtrlVal(Panels.hMainPanel, control, text);
        return text;
    }
    static int Int(int panel, int control) {
        int value = -1;
        ui::GetCtrlVal(panel, control, value);
        return value;
    }
    static double SetPoint(int n) {
        double value = -1;
        ui::GetCtrlVal(Panels.hMainPanel, kSetPoint[n - 1], value);
        return value;
    }
    static bool Dimmed(int control) {
        // Starts at neither 0 nor 1; an answer other than 1 counts as not dimmed.
        int dimmed = -1;
        ui::GetCtrlAttribute(Panels.hMainPanel, control, ui::ATTR_DIMMED, dimmed);
        return dimmed == 1;
    }
    static bool ErrorPanelShown() {
        // The panel must be loaded, as the pointer found is used at once.
        return ui::Engine::Get().FindPanel(Panels.hErrorTTPanel)->shown;
    }
    // The column comes first, then the row.
    static std::string Cell(int column, int row) {
        std::string text;
        ui::GetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, ui::MakePoint(column, row), text);
        return text;
    }
    // The three time texts of tank 1, joined by '|'.
    static std::string TimeTexts1() {
        return Text(MAINPANEL_STARTTIME_T1) + "|" + Text(MAINPANEL_ENDTIME_T1) + "|" +
               Text(MAINPANEL_REMAINING_T1);
    }
};

}  // namespace treatment_test
