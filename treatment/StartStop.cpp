#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>

#include "records/Records.h"
#include "treatment/TankPanel.h"

using namespace ui;

namespace treatment {
namespace {

// The length of an asctime text without its line end.
constexpr std::size_t kAscTimeChars = 24;

// Writes the row `contadortabla` + 1, stamped with the time now in column 1,
// then advances the table.
void WriteEventRow(std::initializer_list<std::pair<int, std::string_view>> cells) {
    const auto row = static_cast<std::size_t>(Table.contadortabla);
    Table.HFT[row] = CurrentTime();
    SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(1, Table.contadortabla + 1),
                    AscTime(Table.HFT[row]));
    for (const auto& [column, text] : cells)
        SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE,
                        MakePoint(column, Table.contadortabla + 1), text);
    AvanzaTabla();
}

// Prints the event line, stamped with the time now in the row the table
// has moved on to.
void PrintEventLine(std::string_view event) {
    const auto row = static_cast<std::size_t>(Table.contadortabla);
    Table.HFT[row] = CurrentTime();
    const std::string line = AscTime(Table.HFT[row]).substr(0, kAscTimeChars) + std::string(event);
    ImprimeEvento({line});
}

void Start(const TankMembers& tank, TreatmentState& t) {
    t.TCOM = 1;
    t.SP1COM = 0;
    t.SP1COM2 = 0;
    SetCtrlVal(Panels.hMainPanel, tank.TreatLed, 1);
    SetCtrlAttribute(Panels.hMainPanel, tank.Duration, ATTR_DIMMED, 1);
    // The time the operator committed, even when no tick has read it yet; the
    // entry is dimmed from here on, so every tick reads the same value.
    ReadTreatmentTime(tank, t);

    // Both clock texts come from one reading of the clock.
    const std::time_t now = CurrentTime();
    std::tm local{};
    localtime_r(&now, &local);
    SetCtrlVal(Panels.hMainPanel, tank.StartTime,
               ClockText(local.tm_hour, local.tm_min, local.tm_sec));
    int hour = local.tm_hour;
    int minute = local.tm_min + t.TT;
    while (minute >= 60) {
        ++hour;
        minute -= 60;
    }
    if (hour >= 24) hour -= 24;  // once is enough for up to 999 minutes
    SetCtrlVal(Panels.hMainPanel, tank.EndTime, ClockText(hour, minute, local.tm_sec));

    t.HH = 0;
    t.MM = t.TT;
    t.SS = 1;
    t.HHH = 0;
    t.MMM = 0;
    t.SSS = 0;

    if (Table.tomarlect != 1) return;
    WriteEventRow({{2, tank.TableText}, {3, " Started"}});
    if (Table.printonoff == 1) PrintEventLine(tank.StartEvent);
}

void Stop(std::size_t index, const TankMembers& tank, TreatmentState& t) {
    t.TCOM2 = 0;
    // While a countdown runs the display keeps the phase's set point.
    if (t.TCOM == 0) WriteSetPoint(tank, Config.Tank[index].SP1);
    WriteTimeTexts(tank, kNoTreatment);
    SetCtrlVal(Panels.hMainPanel, tank.TreatLed, 0);
    SetCtrlAttribute(Panels.hMainPanel, tank.Duration, ATTR_DIMMED, 0);

    while (t.SSS >= 60) {
        ++t.MMM;
        t.SSS -= 60;
    }
    while (t.MMM >= 60) {
        ++t.HHH;
        t.MMM -= 60;
    }

    if (Table.tomarlect != 1) return;
    const std::string elapsed = ElapsedText(t.HHH, t.MMM, t.SSS);
    WriteEventRow({{2, tank.TableText},
                   {3, " Finish"},
                   {5, "      Total"},
                   {6, " Process"},
                   {7, " Time: "},
                   {8, elapsed}});
    if (Table.printonoff == 1)
        PrintEventLine(std::string(tank.FinishEvent) + " Total Process Time: " + elapsed);
}

}  // namespace

void Tratamiento(std::size_t tank) {
    const TankMembers& members = kTankMembers[tank];
    TreatmentState& t = Tanks[tank].Treatment;
    GetCtrlVal(Panels.hMainPanel, members.Switch, t.Micro);
    if (t.Micro == 1)
        Start(members, t);
    else
        Stop(tank, members, t);
}

}  // namespace treatment
