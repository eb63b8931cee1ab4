#include <array>
#include <cstdio>
#include <cstring>

#include "core/Quelmara.h"
#include "records/Printing.h"
#include "records/Records.h"

using namespace ui;

namespace {

constexpr const char* kHeading = "******* Name of the Packer *******";
constexpr const char* kTankTitles =
    "   Tank #1        Tank #2        Tank #3        Tank #4        Tank #5        Tank #6";
// A blank, the degree sign (Windows-1252) and F.
constexpr const char* kUnit =
    " \xB0"
    "F";
// Blanks before each tank's status word; the words are not padded.
constexpr std::array<std::size_t, kTanks> kStatusGaps = {4, 11, 10, 11, 10, 10};

constexpr std::array<int, kTanks> kPrintLamps = {MAINPANEL_PRINTLED_T1, MAINPANEL_PRINTLED_T2,
                                                 MAINPANEL_PRINTLED_T3, MAINPANEL_PRINTLED_T4,
                                                 MAINPANEL_PRINTLED_T5, MAINPANEL_PRINTLED_T6};

// The printing service's attributes, known by number only.
constexpr int kAttr1300 = 1300;
constexpr int kAttr1322 = 1322;
constexpr int kAttr1301 = 1301;

void OpenPrintGroup() {
    SetPrintAttributeEx(kPrintAttrGroup, 0);
    SetPrintAttributeEx(kAttr1300, 1);
    SetPrintAttributeEx(kAttr1322, 10);
}

void ClosePrintGroup() { SetPrintAttributeEx(kPrintAttrGroup, 1); }

void Print(std::string_view text) { PrintTextBuffer(text, ""); }

// The six sensors of one report line: S01, S03 .. S11 from `first` 1, S02 ..
// S12 from 2. Built to its full length: an extreme reading is printed whole.
std::string SensorLine(int first) {
    std::string line;
    for (int k = first; k <= kSensors; k += 2) {
        char label[16];
        std::snprintf(label, sizeof label, "%sS%02d ", k == first ? "" : "   ", k);
        line += label;
        line += FormatReal("%3.1f", Sensors[static_cast<std::size_t>(k - 1)].TS);
        line += kUnit;
    }
    return line;
}

std::string StatusLine() {
    std::string line;
    for (std::size_t n = 0; n < kTanks; ++n) {
        const TankStatus& word = Tanks[n].Treatment.STATUS;
        line.append(kStatusGaps[n], ' ');
        line.append(word.data(), strnlen(word.data(), word.size()));
    }
    return line;
}

}  // namespace

void ImprimirenImpresora() {
    OpenPrintGroup();
    SetPrintAttributeEx(kAttr1301, -1);
    const std::string HFI = SensorLine(1);
    const std::string HFI2 = SensorLine(2);
    const std::string HFI3 = StatusLine();
    Print(kHeading);
    // The moment of printing, not the time of the row that the report follows.
    Print(StampTableTime());
    Print(kTankTitles);
    Print(HFI);
    Print(HFI2);
    Print(HFI3);
    ClosePrintGroup();
}

void ImprimeEvento(std::initializer_list<std::string_view> lines) {
    OpenPrintGroup();
    Print(kHeading);
    for (std::string_view line : lines) Print(line);
    ClosePrintGroup();
}

void PrinterNotice(int on) {
    Table.printonoff = on;
    for (int lamp : kPrintLamps) SetCtrlVal(Panels.hMainPanel, lamp, on);
    const char* notice = on == 1 ? "Printer On" : "Printer Off";
    const int row = Table.contadortabla + 1;
    SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(1, row), StampTableTime());
    SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(2, row), notice);
    AvanzaTabla();
    // Stamped at the advanced row. The print group goes out as one job when it
    // closes, so this reading is the moment the heading is printed.
    const std::string time = StampTableTime();
    ImprimeEvento({time, notice});
}

QM_CALLBACK(Printer_On_Off) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(Panels.hMainPanel, MAINPANEL_PRINTSWITCH, Table.printonoff);
    if (Table.printonoff == 1) PrinterNotice(1);
    if (Table.printonoff == 0) PrinterNotice(0);
    return 0;
}
