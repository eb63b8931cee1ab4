#include <array>
#include <ctime>

#include "core/Quelmara.h"
#include "records/Printing.h"
#include "records/Records.h"
#include "records/TableImages.h"

using namespace ui;

namespace {

constexpr std::array<int, kTanks> kReadLamps = {MAINPANEL_READLED_T1, MAINPANEL_READLED_T2,
                                                MAINPANEL_READLED_T3, MAINPANEL_READLED_T4,
                                                MAINPANEL_READLED_T5, MAINPANEL_READLED_T6};

void SetDimmed(int control, int dimmed) {
    SetCtrlAttribute(Panels.hMainPanel, control, ATTR_DIMMED, dimmed);
}

void SetReadingsControls(int on) {
    SetDimmed(MAINPANEL_PRINTSWITCH, on == 1 ? 0 : 1);
    SetDimmed(MAINPANEL_READON_B, on == 1 ? 0 : 1);
    SetDimmed(MAINPANEL_READON_A, on == 1 ? 0 : 1);
    SetDimmed(MAINPANEL_READOFF, on == 1 ? 1 : 0);
    for (int lamp : kReadLamps) SetCtrlVal(Panels.hMainPanel, lamp, on);
}

}  // namespace

void TomaMuestra() {
    ImprimeValoresEnLaTabla();
    AvanzaTabla();
    // After the advance: a sample that filled row 30 prints once the table
    // has been saved and blanked.
    if (Table.printonoff == 1) ImprimirenImpresora();
}

QM_CALLBACK(Printer_And_Tab_Time) {
    if (event != EVENT_TIMER_TICK) return 0;
    RetryTableImages();
    const std::time_t Reloj = CurrentTime();
    std::tm HMS{};
    if (localtime_r(&Reloj, &HMS) == nullptr) return 0;
    if (Table.tomarlect == 1 && HMS.tm_sec == 0) {
        if (Table.COM2 < Config.mxi) {
            ++Table.COM2;
        } else {
            Table.COM2 = 1;
            TomaMuestra();
        }
    }
    return 0;
}

QM_CALLBACK(Read_Data) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(Panels.hMainPanel, MAINPANEL_READSWITCH, Table.tomarlect);
    if (Table.tomarlect == 1) {
        SetReadingsControls(1);
        ImprimeValoresEnLaTabla();
        AvanzaTabla();
    }
    if (Table.tomarlect == 0) {
        SetReadingsControls(0);
        SetCtrlVal(Panels.hMainPanel, MAINPANEL_PRINTSWITCH, 0);
        // The printer switch now shows off and cannot be reached: printing
        // stops with it, notice and all, as when the operator turns it off.
        if (Table.printonoff == 1) PrinterNotice(0);
        SalvaTabla();
    }
    return 0;
}

QM_CALLBACK(BPrint) {
    if (event == EVENT_COMMIT) TomaMuestra();
    return 0;
}
