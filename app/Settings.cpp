#include "app/Settings.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "app/AccessCodes.h"
#include "app/Fault.h"
#include "app/SettingsFile.h"
#include "core/Quelmara.h"
#include "core/TankControls.h"
#include "ui/AtomicFile.h"

using namespace ui;

namespace {

// The record holds the stored settings: until the entry has read them, a
// close must not replace the file with the initial values.
bool settingsLoaded = false;

// The control tick takes TMC as its sample period, so both timers follow it.
void SetSampleTimeIntervals() {
    const auto interval = static_cast<double>(Config.TMC);
    SetCtrlAttribute(Panels.hMainPanel, MAINPANEL_TMCTIMER_A, ATTR_INTERVAL, interval);
    SetCtrlAttribute(Panels.hMainPanel, MAINPANEL_TMCTIMER_B, ATTR_INTERVAL, interval);
}

// At entry. An interval of 0 suspends both timers, and with them the
// readings and the alarms: a sample time from the file that the timers cannot
// run on leaves them as they are, and the controllers hold their outputs
// until the settings window sets a valid one.
void EnterSampleTime() {
    // When no settings have been loaded, whatever the record holds goes to the timers. For a
    // loaded file, zero, negative numbers and NaN fail the comparison with 0, and infinity passes
    // it but fails isfinite.
    if (!settingsLoaded || (Config.TMC > 0.0F && std::isfinite(Config.TMC))) {
        SetSampleTimeIntervals();
        return;
    }
    std::fprintf(stderr,
                 "%s: the sample time %g is invalid, it must be above 0; control is held until "
                 "the settings window sets a valid one\n",
                 kSettingsFile, static_cast<double>(Config.TMC));
}

template <typename T>
void ShowSetting(int control, T value) {
    // Float and double settings both reach their control as double; int settings stay int.
    if constexpr (std::is_same_v<T, int>)
        SetCtrlVal(Panels.hConfigPanel, control, value);
    else
        SetCtrlVal(Panels.hConfigPanel, control, static_cast<double>(value));
    // Showing the sample time is also what applies it at entry. EnterSampleTime takes it from
    // Config rather than from `value`, so the record must be filled before it is shown.
    if (control == CONFIGPANEL_SAMPLETIME) EnterSampleTime();
}

// Steps 1 to 4 of the entry: the stored settings into the record.
void LoadSettings() {
    ui::Result<std::string> file = ui::ReadDataFile(kSettingsFile, kSettingsFileLimit);
    std::string why;
    std::FILE* VarPtr = StreamOf(file, why);
    if (VarPtr == nullptr) {
        ReportFileFault(kSettingsFile, why);
        return;
    }
    const ui::Result<void> read = ReadSettings(VarPtr, Config);
    std::fclose(VarPtr);
    // Half a settings file is worse than none: report it as a missing one.
    if (!read) {
        ReportFileFault(kSettingsFile, "damaged: " + read.error().message);
        return;
    }
    settingsLoaded = true;
}

void ShowSettings() {
    std::size_t i = 0;
    // Controls and fields are paired by position alone. The comma fold runs from left to right, so
    // i++ gives the first control to the first field, and so on. A setting added to one list needs
    // the same place in the other.
    std::apply([&](const auto&... field) { (ShowSetting(kSettingsControls[i++], field), ...); },
               SettingsInFileOrder(Config));
}

template <typename T>
int TakeSetting(int event, int control, T& field) {
    // `field` refers into Config and its type selects the matching GetCtrlVal call. The new value
    // is in use from here, but it reaches the file only when the window is closed.
    if (event == EVENT_COMMIT) GetCtrlVal(Panels.hConfigPanel, control, field);
    return 0;
}

int TakeSetPoint1(int event, std::size_t tank) {
    if (event != EVENT_COMMIT) return 0;
    double& sp1 = Config.Tank[tank].SP1;
    GetCtrlVal(Panels.hConfigPanel, kTankControls[tank].SetPoint1, sp1);
    SetCtrlVal(Panels.hMainPanel, kTankControls[tank].SetPoint, sp1);
    return 0;
}

// What the window's Close saves.
void SaveSettings() {
    if (!settingsLoaded) return;
    if (auto saved = ui::ReplaceFile(kSettingsFile, FormatSettings(Config), ui::kKeepMode); !saved)
        ReportFileFault(kSettingsFile, saved.error().message);
}

}  // namespace

void SaveSettingsAtExit() {
    // The settings edited in the window are saved only when it closes: an
    // end with it open saves them as its Close would.
    int open = 0;
    if (GetPanelAttribute(Panels.hConfigPanel, ATTR_VISIBLE, open) == 0 && open != 0)
        SaveSettings();
}

QM_CALLBACK(Enter_Main_Control_Window) {
    if (event != EVENT_COMMIT) return 0;
    LoadSettings();
    ShowSettings();
    for (std::size_t k = 0; k < kTanks; ++k)
        SetCtrlVal(Panels.hMainPanel, kTankControls[k].SetPoint, Config.Tank[k].SP1);
    LoadAccessCodes();
    HidePanel(Panels.hStartPanel);
    return 0;
}

QM_CALLBACK(Close_Config_Window) {
    if (event != EVENT_COMMIT) return 0;
    SaveSettings();
    LockGuardedInputs();
    HidePanel(Panels.hConfigPanel);
    return 0;
}

// Each settings input copies its value into its field; nothing else is done
// unless said.
#define QM_SETTING(name, control, field) \
    QM_CALLBACK(name) { return TakeSetting(event, control, field); }

// Set point 1 also becomes the tank's current set point at once.
QM_CALLBACK(Set_Point_1_T1) { return TakeSetPoint1(event, 0); }
QM_CALLBACK(Set_Point_1_T2) { return TakeSetPoint1(event, 1); }
QM_CALLBACK(Set_Point_1_T3) { return TakeSetPoint1(event, 2); }
QM_CALLBACK(Set_Point_1_T4) { return TakeSetPoint1(event, 3); }
QM_CALLBACK(Set_Point_1_T5) { return TakeSetPoint1(event, 4); }
QM_CALLBACK(Set_Point_1_T6) { return TakeSetPoint1(event, 5); }
QM_SETTING(Set_Point_2_T1, CONFIGPANEL_SETPOINT2_T1, Config.Tank[0].SP2)
QM_SETTING(Set_Point_2_T2, CONFIGPANEL_SETPOINT2_T2, Config.Tank[1].SP2)
QM_SETTING(Set_Point_2_T3, CONFIGPANEL_SETPOINT2_T3, Config.Tank[2].SP2)
QM_SETTING(Set_Point_2_T4, CONFIGPANEL_SETPOINT2_T4, Config.Tank[3].SP2)
QM_SETTING(Set_Point_2_T5, CONFIGPANEL_SETPOINT2_T5, Config.Tank[4].SP2)
QM_SETTING(Set_Point_2_T6, CONFIGPANEL_SETPOINT2_T6, Config.Tank[5].SP2)
QM_SETTING(Min_SP_1_T1, CONFIGPANEL_SP1MIN_T1, Config.Tank[0].MinSP1)
QM_SETTING(Min_SP_1_T2, CONFIGPANEL_SP1MIN_T2, Config.Tank[1].MinSP1)
QM_SETTING(Min_SP_1_T3, CONFIGPANEL_SP1MIN_T3, Config.Tank[2].MinSP1)
QM_SETTING(Min_SP_1_T4, CONFIGPANEL_SP1MIN_T4, Config.Tank[3].MinSP1)
QM_SETTING(Min_SP_1_T5, CONFIGPANEL_SP1MIN_T5, Config.Tank[4].MinSP1)
QM_SETTING(Min_SP_1_T6, CONFIGPANEL_SP1MIN_T6, Config.Tank[5].MinSP1)
QM_SETTING(Rampa_SP1_A_SP2_T1, CONFIGPANEL_RAMPMIN_T1, Config.Tank[0].MinSP1aSP2)
QM_SETTING(Rampa_SP1_A_SP2_T2, CONFIGPANEL_RAMPMIN_T2, Config.Tank[1].MinSP1aSP2)
QM_SETTING(Rampa_SP1_A_SP2_T3, CONFIGPANEL_RAMPMIN_T3, Config.Tank[2].MinSP1aSP2)
QM_SETTING(Rampa_SP1_A_SP2_T4, CONFIGPANEL_RAMPMIN_T4, Config.Tank[3].MinSP1aSP2)
QM_SETTING(Rampa_SP1_A_SP2_T5, CONFIGPANEL_RAMPMIN_T5, Config.Tank[4].MinSP1aSP2)
QM_SETTING(Rampa_SP1_A_SP2_T6, CONFIGPANEL_RAMPMIN_T6, Config.Tank[5].MinSP1aSP2)
QM_SETTING(Man_Cero_T1, CONFIGPANEL_MANZERO_T1, Config.Tank[0].MAN0)
QM_SETTING(Man_Cero_T2, CONFIGPANEL_MANZERO_T2, Config.Tank[1].MAN0)
QM_SETTING(Man_Cero_T3, CONFIGPANEL_MANZERO_T3, Config.Tank[2].MAN0)
QM_SETTING(Man_Cero_T4, CONFIGPANEL_MANZERO_T4, Config.Tank[3].MAN0)
QM_SETTING(Man_Cero_T5, CONFIGPANEL_MANZERO_T5, Config.Tank[4].MAN0)
QM_SETTING(Man_Cero_T6, CONFIGPANEL_MANZERO_T6, Config.Tank[5].MAN0)
QM_SETTING(Man_Low_Hi_T1, CONFIGPANEL_MANLOWHI_T1, Config.Tank[0].MAN1)
QM_SETTING(Man_Low_Hi_T2, CONFIGPANEL_MANLOWHI_T2, Config.Tank[1].MAN1)
QM_SETTING(Man_Low_Hi_T3, CONFIGPANEL_MANLOWHI_T3, Config.Tank[2].MAN1)
QM_SETTING(Man_Low_Hi_T4, CONFIGPANEL_MANLOWHI_T4, Config.Tank[3].MAN1)
QM_SETTING(Man_Low_Hi_T5, CONFIGPANEL_MANLOWHI_T5, Config.Tank[4].MAN1)
QM_SETTING(Man_Low_Hi_T6, CONFIGPANEL_MANLOWHI_T6, Config.Tank[5].MAN1)
QM_SETTING(Smoothing_Const_T1, CONFIGPANEL_SMOOTHING_T1, Config.Tank[0].MCREF)
QM_SETTING(Smoothing_Const_T2, CONFIGPANEL_SMOOTHING_T2, Config.Tank[1].MCREF)
QM_SETTING(Smoothing_Const_T3, CONFIGPANEL_SMOOTHING_T3, Config.Tank[2].MCREF)
QM_SETTING(Smoothing_Const_T4, CONFIGPANEL_SMOOTHING_T4, Config.Tank[3].MCREF)
QM_SETTING(Smoothing_Const_T5, CONFIGPANEL_SMOOTHING_T5, Config.Tank[4].MCREF)
QM_SETTING(Smoothing_Const_T6, CONFIGPANEL_SMOOTHING_T6, Config.Tank[5].MCREF)
QM_SETTING(Set_Gain_T1, CONFIGPANEL_GAIN_T1, Config.Tank[0].Kc)
QM_SETTING(Set_Gain_T2, CONFIGPANEL_GAIN_T2, Config.Tank[1].Kc)
QM_SETTING(Set_Gain_T3, CONFIGPANEL_GAIN_T3, Config.Tank[2].Kc)
QM_SETTING(Set_Gain_T4, CONFIGPANEL_GAIN_T4, Config.Tank[3].Kc)
QM_SETTING(Set_Gain_T5, CONFIGPANEL_GAIN_T5, Config.Tank[4].Kc)
QM_SETTING(Set_Gain_T6, CONFIGPANEL_GAIN_T6, Config.Tank[5].Kc)
QM_SETTING(Set_Derivative_T1, CONFIGPANEL_DERIVATIVE_T1, Config.Tank[0].Td)
QM_SETTING(Set_Derivative_T2, CONFIGPANEL_DERIVATIVE_T2, Config.Tank[1].Td)
QM_SETTING(Set_Derivative_T3, CONFIGPANEL_DERIVATIVE_T3, Config.Tank[2].Td)
QM_SETTING(Set_Derivative_T4, CONFIGPANEL_DERIVATIVE_T4, Config.Tank[3].Td)
QM_SETTING(Set_Derivative_T5, CONFIGPANEL_DERIVATIVE_T5, Config.Tank[4].Td)
QM_SETTING(Set_Derivative_T6, CONFIGPANEL_DERIVATIVE_T6, Config.Tank[5].Td)
QM_SETTING(Set_Reset_T1, CONFIGPANEL_RESET_T1, Config.Tank[0].Ti)
QM_SETTING(Set_Reset_T2, CONFIGPANEL_RESET_T2, Config.Tank[1].Ti)
QM_SETTING(Set_Reset_T3, CONFIGPANEL_RESET_T3, Config.Tank[2].Ti)
QM_SETTING(Set_Reset_T4, CONFIGPANEL_RESET_T4, Config.Tank[3].Ti)
QM_SETTING(Set_Reset_T5, CONFIGPANEL_RESET_T5, Config.Tank[4].Ti)
QM_SETTING(Set_Reset_T6, CONFIGPANEL_RESET_T6, Config.Tank[5].Ti)
QM_SETTING(Printing_Sampling, CONFIGPANEL_PRINTINTERVAL, Config.mxi)
QM_SETTING(Set_Temp_Alarm, CONFIGPANEL_ALARMTEMP, Config.TALARMA)
QM_SETTING(Set_Temp_Max, CONFIGPANEL_MAXTEMP, Config.TMAX)
QM_SETTING(Set_Temp_Min, CONFIGPANEL_MINTEMP, Config.TMIN)

// The sample time also becomes the interval of the two control timers at once.
QM_CALLBACK(Samplint_Time) {
    if (event != EVENT_COMMIT) return 0;
    // SetSampleTimeIntervals takes the interval from Config.TMC, so the new value has to be in the
    // record first.
    GetCtrlVal(Panels.hConfigPanel, CONFIGPANEL_SAMPLETIME, Config.TMC);
    SetSampleTimeIntervals();
    return 0;
}
