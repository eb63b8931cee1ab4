#pragma once

// The program's fifteen panels, loaded as main loads them, on a fresh run-time
// with fresh process data. Each test runs in UTC, in a folder of its own, since
// the data files and table images are relative to the working directory.

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/Startup.h"
#include "core/Quelmara.h"
#include "records/Records.h"
#include "tests/support/EngineFixture.h"

namespace testing_support {

class ProgramFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        StartProgram();
    }

    void TearDown() override {
        std::filesystem::current_path(home_);
        EngineFixture::TearDown();
    }

public:
    // Fresh process data in UTC, the callbacks registered and the panels loaded.
    static void StartProgram() {
        setenv("TZ", "UTC", 1);
        tzset();
        Panels = PanelHandles{};
        Config = ConfigRecord{};
        Sensors = {};
        Tanks = {};
        Table = SampleTable{};
        Codes = AccessCodes{};
        RegisterQuelmaraCallbacks();
        LoadPanels();
        WriteJournalOfLastRun();
    }

    // The fifteen panels in the order main loads them; the main panel shown.
    static void LoadPanels() {
        const char* file = QUELMARA_PANEL_FILE;
        Panels.hMainPanel = ui::LoadPanel(0, file, MAINPANEL);
        ASSERT_GT(Panels.hMainPanel, 0);
        int* const handles[] = {
            &Panels.hStartPanel,     &Panels.hTablePanel,     &Panels.hConfigPanel,
            &Panels.hGraphPanelT1,   &Panels.hGraphPanelT2,   &Panels.hGraphPanelT3,
            &Panels.hGraphPanelT4,   &Panels.hGraphPanelT5,   &Panels.hGraphPanelT6,
            &Panels.hErrorTTPanel,   &Panels.hAlarmTmaxPanel, &Panels.hSparePanel1,
            &Panels.hAlarmTminPanel, &Panels.hSparePanel2};
        const int resources[] = {STARTPANEL,     TABLEPANEL,   CONFIGPANEL,    GRAPHPANELT1,
                                 GRAPHPANELT2,   GRAPHPANELT3, GRAPHPANELT4,   GRAPHPANELT5,
                                 GRAPHPANELT6,   ERRORTTPANEL, ALARMTMAXPANEL, SPAREPANEL1,
                                 ALARMTMINPANEL, SPAREPANEL2};
        for (std::size_t i = 0; i < std::size(resources); ++i) {
            *handles[i] = ui::LoadPanel(Panels.hMainPanel, file, resources[i]);
            ASSERT_GT(*handles[i], 0);
        }
        ui::DisplayPanel(Panels.hMainPanel);
    }

private:
    std::filesystem::path home_;
};

}  // namespace testing_support
