#pragma once

// The whole program's panels on a fresh run-time (virtual clock, recording
// services), fresh process data, and helpers that act as the plant and the
// operator. Each test runs in a folder of its own for the files it writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Quelmara.h"
#include "control/Control.h"
#include "tests/support/EngineFixture.h"
#include "ui/Engine.h"

namespace control_test {

// The plant, the operator and the panels as tests see them.

inline void Tick() {
    Tiempo_del_Control(Panels.hMainPanel, MAINPANEL_TMCTIMER_A, ui::EVENT_TIMER_TICK, nullptr, 0,
                       0);
}

// The plant puts a raw reading into the configuration panel.
inline void Raw(int control, double value) { ui::SetCtrlVal(Panels.hConfigPanel, control, value); }
inline void SetPoint(int control, double value) {
    ui::SetCtrlVal(Panels.hMainPanel, control, value);
}

// The operator's commit, refused as the panel would refuse it.
inline ui::InputResult Commit(int panel, int control, double value) {
    return ui::Engine::Get().CommitNumber(panel, control, value);
}

inline double Double(int panel, int control) {
    double v = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, control, v), 0);
    return v;
}
inline float Float(int panel, int control) {
    float v = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, control, v), 0);
    return v;
}
inline int Int(int panel, int control) {
    int v = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, control, v), 0);
    return v;
}
inline bool Shown(int panel) { return ui::Engine::Get().FindPanel(panel)->shown; }
inline bool Dimmed(int panel, int control) {
    return ui::Engine::Get().FindPanel(panel)->Find(control)->dimmed;
}
inline std::string Cell(int column, int row) {
    std::string text;
    EXPECT_EQ(
        ui::GetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, ui::MakePoint(column, row), text),
        0);
    return text;
}

class ControlFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterQuelmaraCallbacks();
        Panels = PanelHandles{};
        Config = ConfigRecord{};
        Sensors = {};
        Tanks = {};
        Table = SampleTable{};
        Codes = AccessCodes{};
        // Table images land in the test's own folder.
        home = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        LoadPanels();
    }

    void TearDown() override {
        std::filesystem::current_path(home);
        EngineFixture::TearDown();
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

    std::filesystem::path home;
};

}  // namespace control_test
