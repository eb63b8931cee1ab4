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

int QuelmaraMain(int /*argc*/, char** /*argv*/) {
    Panels.hMainPanel = LoadPanel(0, kPanelFile, MAINPANEL);
    if (Panels.hMainPanel < 0) return -1;
    Panels.hStartPanel = LoadPanel(kMainParent, kPanelFile, STARTPANEL);
    Panels.hTablePanel = LoadPanel(kMainParent, kPanelFile, TABLEPANEL);
    Panels.hConfigPanel = LoadPanel(kMainParent, kPanelFile, CONFIGPANEL);
    Panels.hGraphPanelT1 = LoadPanel(kMainParent, kPanelFile, GRAPHPANELT1);
    Panels.hGraphPanelT2 = LoadPanel(kMainParent, kPanelFile, GRAPHPANELT2);
    Panels.hGraphPanelT3 = LoadPanel(kMainParent, kPanelFile, GRAPHPANELT3);
    Panels.hGraphPanelT4 = LoadPanel(kMainParent, kPanelFile, GRAPHPANELT4);
    Panels.hGraphPanelT5 = LoadPanel(kMainParent, kPanelFile, GRAPHPANELT5);
    Panels.hGraphPanelT6 = LoadPanel(kMainParent, kPanelFile, GRAPHPANELT6);
    Panels.hErrorTTPanel = LoadPanel(kMainParent, kPanelFile, ERRORTTPANEL);
    Panels.hAlarmTmaxPanel = LoadPanel(kMainParent, kPanelFile, ALARMTMAXPANEL);
    Panels.hSparePanel1 = LoadPanel(kMainParent, kPanelFile, SPAREPANEL1);
    Panels.hAlarmTminPanel = LoadPanel(kMainParent, kPanelFile, ALARMTMINPANEL);
    Panels.hSparePanel2 = LoadPanel(kMainParent, kPanelFile, SPAREPANEL2);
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
