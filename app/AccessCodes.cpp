#include "app/AccessCodes.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "app/CodeFile.h"
#include "app/Fault.h"
#include "app/Settings.h"
#include "core/Quelmara.h"
#include "ui/AtomicFile.h"
#include "ui/DataFile.h"

using namespace ui;

namespace {

// Unlocked by a matching calibration code, in this order.
constexpr std::array<int, 13> kCalibrationGroup = {
    CONFIGPANEL_NEWCALCODE,   CONFIGPANEL_REALTEMP_S01, CONFIGPANEL_REALTEMP_S02,
    CONFIGPANEL_REALTEMP_S03, CONFIGPANEL_REALTEMP_S04, CONFIGPANEL_REALTEMP_S05,
    CONFIGPANEL_REALTEMP_S06, CONFIGPANEL_REALTEMP_S07, CONFIGPANEL_REALTEMP_S08,
    CONFIGPANEL_REALTEMP_S09, CONFIGPANEL_REALTEMP_S10, CONFIGPANEL_REALTEMP_S11,
    CONFIGPANEL_REALTEMP_S12,
};

// Unlocked by a matching control code: the new-code field and the 65 settings inputs.
constexpr std::array<int, 66> kSettingsGroup = [] {
    // Slot 0 is set here and the copy fills slots 1 to 65. A longer kSettingsControls would not
    // compile, since a constant expression may not write past the array; a shorter one would leave
    // zeros as control ids at the end.
    std::array<int, 66> group{CONFIGPANEL_NEWCTRLCODE};
    std::copy(kSettingsControls.begin(), kSettingsControls.end(), group.begin() + 1);
    return group;
}();

void SetDimmed(std::span<const int> group, int dimmed) {
    for (int control : group) SetCtrlAttribute(Panels.hConfigPanel, control, ATTR_DIMMED, dimmed);
}

// Says so on standard error when others than the owner may read a code file.
void WarnIfShared(const char* file) {
    // 077 covers the group and other bits: 0644 leaves 044 and warns, 0600 leaves 0 and is silent.
    // A file that cannot be examined gets no word here.
    struct stat st {};
    if (::stat(file, &st) == 0 && (st.st_mode & 077) != 0)
        std::fprintf(stderr, "%s: readable by others than its owner; chmod 600 %s\n", file, file);
}

// The installation's start code, or empty (and a word on standard error) when
// the start-code file is missing or damaged: then the start panel cannot be
// passed.
std::optional<int> StartCode() {
    const ui::Result<std::string> file = ui::ReadDataFile(kStartCodeFile, kStartCodeFileLimit);
    if (!file && !ui::IsTooLarge(file.error())) {
        std::fprintf(stderr,
                     "%s: cannot read the start code (%s); the system cannot be entered until "
                     "the installation's set-up has made it\n",
                     kStartCodeFile, file.error().message.c_str());
        return std::nullopt;
    }
    WarnIfShared(kStartCodeFile);
    auto code = file ? ParseStartCode(file.value()) : std::nullopt;
    if (!code)
        std::fprintf(stderr,
                     "%s: damaged, it must hold one number of at most eight digits; the system "
                     "cannot be entered\n",
                     kStartCodeFile);
    return code;
}

const char* const kMismatch =
    "THE NEW CODE AND THE RETYPE NEW CODE ARE NOT THE SAME. PLEASE TRY AGAIN";

// One of the two access codes: its fields, its controls and what it guards.
struct CodeGuard {
    // These four refer to fields of the global Codes, so a value read in one callback is still
    // there in the next. ChangeCode depends on this: it compares with the newCode that TakeNewCode
    // stored at an earlier event.
    int& inForce;
    int& typed;
    int& newCode;
    int& retyped;
    int entryControl;
    int newControl;
    int retypeControl;
    // What CheckCode lights on a match. The span only points at the array, which must outlive the
    // guard; both groups are constants of this file.
    std::span<const int> group;
};

CodeGuard CalibrationCode() {
    // The values go to the CodeGuard fields by position. Neighbours share a type, so two swapped
    // lines would still compile and mix up the codes or the controls.
    return {Codes.PCALR,
            Codes.PCAL1,
            Codes.PCAL2,
            Codes.PCAL3,
            CONFIGPANEL_CALCODE,
            CONFIGPANEL_NEWCALCODE,
            CONFIGPANEL_RETYPECALCODE,
            kCalibrationGroup};
}

CodeGuard ControlCode() {
    return {Codes.PCTRLR,
            Codes.PCTRL1,
            Codes.PCTRL2,
            Codes.PCTRL3,
            CONFIGPANEL_CTRLCODE,
            CONFIGPANEL_NEWCTRLCODE,
            CONFIGPANEL_RETYPECTRLCODE,
            kSettingsGroup};
}

int CheckCode(int event, const CodeGuard& g) {
    if (event != EVENT_COMMIT) return 0;
    // The entry is stored in Codes even when it turns out wrong. A wrong code leaves the group as
    // it is: it neither unlocks nor locks again.
    GetCtrlVal(Panels.hConfigPanel, g.entryControl, g.typed);
    // Before entry no code is in force, so nothing can match.
    if (!Codes.loaded || g.typed != g.inForce) return 0;
    // The mask replaces the accepted code so that it does not stay on show in the field.
    SetCtrlVal(Panels.hConfigPanel, g.entryControl, kCodeMask);
    SetDimmed(g.group, 0);
    return 0;
}

int TakeNewCode(int event, const CodeGuard& g) {
    if (event != EVENT_COMMIT) return 0;
    // Read before the mask goes in; the other way round, newCode would take 99999999.
    GetCtrlVal(Panels.hConfigPanel, g.newControl, g.newCode);
    SetCtrlVal(Panels.hConfigPanel, g.newControl, kCodeMask);
    SetCtrlAttribute(Panels.hConfigPanel, g.retypeControl, ATTR_DIMMED, 0);
    return 0;
}

int ChangeCode(int event, const CodeGuard& g) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(Panels.hConfigPanel, g.retypeControl, g.retyped);
    SetCtrlVal(Panels.hConfigPanel, g.retypeControl, kCodeMask);
    if (g.retyped != g.newCode) {
        MessagePopup("ERROR", kMismatch);
    } else {
        g.inForce = g.retyped;
        // Both codes, control code first, whichever was changed.
        const StoredCodes stored{WrapAdd(Codes.PCTRLR, AccessCodeOffset),
                                 WrapAdd(Codes.PCALR, AccessCodeOffset)};
        if (auto saved = ui::ReplaceFile(kAccessCodeFile, FormatCodes(stored), 0600); !saved)
            ReportFileFault(kAccessCodeFile, saved.error().message);
    }
    SetCtrlAttribute(Panels.hConfigPanel, g.retypeControl, ATTR_DIMMED, 1);
    return 0;
}

}  // namespace

void LoadAccessCodes() {
    StoredCodes stored{Codes.PCTRLR, Codes.PCALR};
    ui::Result<std::string> file = ui::ReadDataFile(kAccessCodeFile, kAccessCodeFileLimit);
    std::string why;
    if (std::FILE* VarPss = StreamOf(file, why)) {
        const ui::Result<void> read = ReadCodes(VarPss, stored);
        std::fclose(VarPss);
        WarnIfShared(kAccessCodeFile);
        if (!read)
            ReportFileFault(kAccessCodeFile, "damaged: " + read.error().message);
        else
            Codes.loaded = true;
    } else {
        ReportFileFault(kAccessCodeFile, why);
    }
    Codes.PCTRLR = WrapSub(stored.control, AccessCodeOffset);
    Codes.PCALR = WrapSub(stored.calibration, AccessCodeOffset);
}

// Each group includes its own new-code field, so this also dims the way to a code change.
void LockGuardedInputs() {
    SetDimmed(kCalibrationGroup, 1);
    SetDimmed(kSettingsGroup, 1);
}

QM_CALLBACK(Start_Access_Code) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(Panels.hStartPanel, STARTPANEL_CODE, Codes.PasswdInicio);
    const std::optional<int> code = StartCode();
    // An empty result matches no entry, not even 0. A wrong code leaves the button as it was.
    if (code && Codes.PasswdInicio == *code)
        SetCtrlAttribute(Panels.hStartPanel, STARTPANEL_ENTER, ATTR_DIMMED, 0);
    return 0;
}

// Each callback builds its guard afresh and hands it to the shared handler; the step differs along
// a code's three lines, the guard between the two codes.
QM_CALLBACK(Cal_Access_Code) { return CheckCode(event, CalibrationCode()); }
QM_CALLBACK(New_Cal_Access_Code) { return TakeNewCode(event, CalibrationCode()); }
QM_CALLBACK(Retype_New_Cal_Access_Code) { return ChangeCode(event, CalibrationCode()); }
QM_CALLBACK(Control_Access_Code) { return CheckCode(event, ControlCode()); }
QM_CALLBACK(New_Control_Access_Code) { return TakeNewCode(event, ControlCode()); }
QM_CALLBACK(Retype_New_Control_Access_Code) { return ChangeCode(event, ControlCode()); }
