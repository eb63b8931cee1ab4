#pragma once

// Chief header of the tank supervisor: the process data shared by the
// subsystems, the panel handles and the panel constants.

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

#include "QuelmaraPanels.h"  // generated from data/Quelmara.uir
#include "ui/Runtime.h"

inline constexpr int kTanks = 6;
inline constexpr int kSensors = 12;
inline constexpr int kTableRows = 30;
inline constexpr int kTableColumns = 13;

// The handles that main sets, one per panel, in load order.
struct PanelHandles {
    int hMainPanel = 0;
    int hStartPanel = 0;
    int hTablePanel = 0;
    int hConfigPanel = 0;
    int hGraphPanelT1 = 0;
    int hGraphPanelT2 = 0;
    int hGraphPanelT3 = 0;
    int hGraphPanelT4 = 0;
    int hGraphPanelT5 = 0;
    int hGraphPanelT6 = 0;
    int hErrorTTPanel = 0;
    int hAlarmTmaxPanel = 0;
    int hSparePanel1 = 0;
    int hAlarmTminPanel = 0;
    int hSparePanel2 = 0;
};

// The settings of one tank.
struct TankConfig {
    double SP1 = 0.0;    // set point 1, °F
    double SP2 = 0.0;    // set point 2, °F
    int MinSP1 = 0;      // hold at set point 1, minutes
    int MinSP1aSP2 = 0;  // ramp from set point 1 to set point 2, minutes
    double MAN0 = 0.0;   // manual zero: stored and saved only
    double MAN1 = 0.0;   // manual low/high: stored and saved only
    float MCREF = 0.0F;  // set-point weight of the proportional term
    float Kc = 0.0F;     // gain
    float Td = 0.0F;     // derivative time, s
    float Ti = 0.0F;     // reset, 1/s
};

// The 65 settings of the settings file.
struct ConfigRecord {
    int mxi = 0;                            // log interval, minutes
    double TALARMA = 0.0;                   // low-alarm temperature, °F
    double TMAX = 200.0;                    // high-alarm temperature, °F
    double TMIN = 0.0;                      // chart minimum line, °F
    float TMC = 0.0F;                       // control sample time, s
    std::array<TankConfig, kTanks> Tank{};  // Tank[0] is tank 1
};

// One RTD sensor, all °F.
struct SensorRecord {
    double TLS = 0.0;  // raw reading
    double ERS = 0.0;  // calibration offset (raw minus true)
    double TRS = 0.0;  // true temperature typed for a calibration
    double TS = 0.0;   // corrected temperature
};

// The status word of a tank: at most five characters and the terminator.
using TankStatus = std::array<char, 6>;

struct TreatmentState {
    int Micro = 0;                  // treatment switch as last committed
    int TCOM = 0;                   // a treatment is under way
    int TCOM2 = 0;                  // end alert in force
    int TCOM3 = 0;                  // blink phase of the end alert
    int TCOM4 = 0;                  // interruption latched, not yet accepted
    int SP1COM = 0;                 // ticks of the hold at set point 1
    int SP1COM2 = 0;                // ramp steps taken
    double SP1ASP2COM = 0.0;        // current ramp value, °F
    int TT = 0;                     // treatment time, minutes
    int HH = 0, MM = 0, SS = 0;     // countdown
    int HHH = 0, MMM = 0, SSS = 0;  // elapsed switch-on time
    TankStatus STATUS{};            // empty until the first treatment tick
};

struct ControllerState {
    int Control = 0;             // 1 automatic, otherwise manual
    double SPR = 0.0;            // set point of the current tick, °F
    float MAN = 0.0F;            // output, %
    std::array<float, 10> Y{};   // controlled temperature, newest first
    std::array<float, 10> M{};   // computed output
    std::array<float, 10> E{};   // control error
    std::array<float, 10> RE{};  // set point
    float Md = 0.0F;             // filtered derivative increment
    float Ta = 0.0F;             // derivative filter time constant, s
    bool Held = false;           // the output is held for want of a reading
    // The run-time's monotonic time of the first tick that found the
    // controlled sensor without a reading; empty while it reads.
    std::optional<std::int64_t> NoReadingSince;
    bool TakenOff = false;  // the output is at 0 % for a reading gone too long
};

struct TankRecord {
    TreatmentState Treatment;
    ControllerState Controller;
    int ComATmin = 0;  // low-temperature alarm active
    int ComATmax = 0;  // high-temperature alarm active
    int SGraph = 0;    // chart switch
};

struct SampleTable {
    int contadortabla = 0;                      // next row to write, 0..29
    std::array<std::time_t, kTableRows> HFT{};  // row times
    int tomarlect = 0;                          // readings switch
    int printonoff = 0;                         // printer switch
    int COM2 = 1;                               // minute counter of the logging timer
};

// The access codes in force and the entries typed.
struct AccessCodes {
    bool loaded = false;  // no code is in force before entry
    int PCTRLR = 0;
    int PCALR = 0;
    int PCTRL1 = 0, PCTRL2 = 0, PCTRL3 = 0;
    int PCAL1 = 0, PCAL2 = 0, PCAL3 = 0;
    int PasswdInicio = 0;
};

// The process data, one instance of each, for the whole run.
extern PanelHandles Panels;
extern ConfigRecord Config;
extern std::array<SensorRecord, kSensors> Sensors;  // Sensors[0] is S01
extern std::array<TankRecord, kTanks> Tanks;        // Tanks[0] is tank 1
extern SampleTable Table;
extern AccessCodes Codes;
