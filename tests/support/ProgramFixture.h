#pragma once

// The program's fifteen panels, loaded as main loads them, on a fresh run-time
// with fresh process data. Each test runs in UTC, in a folder of its own, since
// the data files and table images are relative to the working directory.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>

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

    // The fifteen panels loaded by the program's start-up; the main panel shown.
    static void LoadPanels() {
        ASSERT_TRUE(LoadQuelmaraPanels(QUELMARA_PANEL_FILE));
        // Every one of them: a panel that fails to load is not in the engine.
        ASSERT_EQ(ui::Engine::Get().Panels().size(), std::size(kQuelmaraPanelNames));
        ui::DisplayPanel(Panels.hMainPanel);
    }

private:
    std::filesystem::path home_;
};

}  // namespace testing_support
