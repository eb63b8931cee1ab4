#include "app/Startup.h"
#include "app/Settings.h"
#include "core/Quelmara.h"
#include "records/Records.h"

using namespace ui;

namespace {
constexpr const char* kPanelFile = "Quelmara.uir";
// The fourteen panels after the main one name it by this fixed handle.
constexpr int kMainParent = 1;
}  // namespace

bool LoadQuelmaraPanels(const char* file) {
    Panels.hMainPanel = LoadPanel(0, file, MAINPANEL);
    if (Panels.hMainPanel < 0) return false;
    Panels.hStartPanel = LoadPanel(kMainParent, file, STARTPANEL);
    Panels.hTablePanel = LoadPanel(kMainParent, file, TABLEPANEL);
    Panels.hConfigPanel = LoadPanel(kMainParent, file, CONFIGPANEL);
    Panels.hGraphPanelT1 = LoadPanel(kMainParent, file, GRAPHPANELT1);
    Panels.hGraphPanelT2 = LoadPanel(kMainParent, file, GRAPHPANELT2);
    Panels.hGraphPanelT3 = LoadPanel(kMainParent, file, GRAPHPANELT3);
    Panels.hGraphPanelT4 = LoadPanel(kMainParent, file, GRAPHPANELT4);
    Panels.hGraphPanelT5 = LoadPanel(kMainParent, file, GRAPHPANELT5);
    Panels.hGraphPanelT6 = LoadPanel(kMainParent, file, GRAPHPANELT6);
    Panels.hErrorTTPanel = LoadPanel(kMainParent, file, ERRORTTPANEL);
    Panels.hAlarmTmaxPanel = LoadPanel(kMainParent, file, ALARMTMAXPANEL);
    Panels.hSparePanel1 = LoadPanel(kMainParent, file, SPAREPANEL1);
    Panels.hAlarmTminPanel = LoadPanel(kMainParent, file, ALARMTMINPANEL);
    Panels.hSparePanel2 = LoadPanel(kMainParent, file, SPAREPANEL2);
    return true;
}

int QuelmaraMain(int /*argc*/, char** /*argv*/) {
    if (!LoadQuelmaraPanels(kPanelFile)) return -1;
    // Rows that a killed run or a power cut left without an image come first.
    WriteJournalOfLastRun();

    DisplayPanel(Panels.hMainPanel);
    DisplayPanel(Panels.hStartPanel);
    RunUserInterface();
    SaveSettingsAtExit();
    // The table images are the plant's record: rows not yet in one would be
    // lost with the program, however it ends.
    SaveTableAtExit();
    return 0;
}
