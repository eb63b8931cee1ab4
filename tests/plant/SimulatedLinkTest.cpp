/*
 * Runs a plant link on its simulated plant and checks what reaches the panels: tests set heater
 * outputs through the controls, move the virtual clock with Advance, then read back the raw
 * readings and the status line. The panels have to be loaded before a link starts, and posted work
 * has to run before the first check. The last, parameterised test goes through the program's start
 * and stop functions instead, with the settings file in the working directory choosing the link.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "LinkPanels.h"
#include "plant/PlantLink.h"
#include "plant/SimulatedBackend.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TomlBuilder.h"

namespace {

using plant_test::Raw;

// The test clock's start as the status line shows it, in the local time zone.
std::string StartTime() {
    // AscTime's text ends in one character that the status line does not show, so it is cut off.
    std::string t = ui::AscTime(ui::EpochSeconds(testing_support::kStartWall));
    t.pop_back();
    return t;
}
using plant_test::SetOutput;
using plant_test::StatusLine;

class SimulatedLink : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        plant_test::LoadLinkPanels((dir / "link.uir").string());
    }

    // Starts a link as the program does, and lets the loop begin.
    std::unique_ptr<plant::PlantLink> Start(const ui::Result<plant::LinkSettings>& settings) {
        // The callback appends to the fixture's console, so the link must not outlive the fixture;
        // tests keep it in a local that dies with the test body.
        auto link = std::make_unique<plant::PlantLink>(
            settings, [this](const std::string& line) { console.push_back(line); });
        link->Start();
        // Runs what is posted by now without moving the clock, so a test can check the status line
        // and first readings at the start time.
        ui::Engine::Get().RunPosted();
        return link;
    }

    // Sensors are numbered from 1 here, so sensor s lands at index s - 1.
    std::vector<double> AllRaw() {
        std::vector<double> v;
        for (int s = 1; s <= 12; ++s) v.push_back(Raw(s));
        return v;
    }

    std::vector<std::string> console;
};

TEST_F(SimulatedLink, HeatsATankAtFullOutputAndLetsItCoolAtNone) {
    auto link = Start(plant::LinkSettings{plant::SimulatedSettings{1}});
    EXPECT_EQ(StatusLine(), "Plant link: simulated plant (seed 1)");
    EXPECT_EQ(console, std::vector<std::string>{"Plant link: simulated plant (seed 1)"});
    EXPECT_FALSE(plant_test::StatusAlert());
    for (int s = 1; s <= 12; ++s) EXPECT_NEAR(Raw(s), 70.0, 0.6) << s;

    SetOutput(1, 100.0);
    Advance(600);  // about one time constant of tank 1
    EXPECT_GT(Raw(1), 140.0);
    EXPECT_GT(Raw(2), 140.0);
    EXPECT_LT(Raw(1), 210.0);
    // Sensors 1 and 2 belong to tank 1; the others sit in tanks still at zero output and must not
    // pick up its heat.
    for (int s = 3; s <= 12; ++s) EXPECT_NEAR(Raw(s), 70.0, 0.6) << s;

    const double hot = Raw(1);
    SetOutput(1, 0.0);
    Advance(60);
    EXPECT_LT(Raw(1), hot);
    // About ten time constants, after which less than 0.01 % of the excess heat is left and the
    // margin has to cover just the sensor's own error.
    Advance(6000);
    EXPECT_NEAR(Raw(1), 70.0, 0.6);
}

TEST_F(SimulatedLink, TheSameSeedGivesTheSameReadingsOnTheVirtualClock) {
    // Engine, clock and panels are all put back before each run, so the seed is the one thing that
    // can make two runs differ. The link dies when the lambda returns, before the next run resets
    // the engine.
    auto run = [this](std::uint64_t seed) {
        ui::Engine& e = ui::Engine::Get();
        e.Reset();
        clock.Set(testing_support::kStartWall);
        plant_test::LoadLinkPanels((dir / "link.uir").string());
        auto link = Start(plant::LinkSettings{plant::SimulatedSettings{seed}});
        std::vector<std::vector<double>> seen;
        for (int step = 0; step < 30; ++step) {
            // Walks through the six outputs with levels from 0 to 100 in tens: step 13 sets output
            // 2 to 20. No pair of output and level repeats within the 30 steps.
            SetOutput(1 + step % 6, 10.0 * (step % 11));
            Advance(7.5);
            seen.push_back(AllRaw());
        }
        return seen;
    };
    const auto first = run(5);
    // Compared exactly, without a tolerance; the run with seed 6 then shows that the seed is not
    // ignored.
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
}

TEST_F(SimulatedLink, HasNoReadingsWhenTheSettingsAreDamaged) {
    auto link = Start(ui::Error{"Qmlink.toml:3:1: unknown key 'modbus.hots'"});
    const std::string line = "Plant link DOWN since " + StartTime() +
                             " (Qmlink.toml:3:1: unknown key 'modbus.hots'; no plant is linked)";
    EXPECT_EQ(StatusLine(), line);
    EXPECT_EQ(console, std::vector<std::string>{line});
    Advance(30);
    for (double r : AllRaw()) EXPECT_TRUE(std::isnan(r)) << r;  // not the panel file's -1.0
    EXPECT_TRUE(plant_test::StatusAlert());
    // The fault is reported once at the start and not again as time passes.
    EXPECT_EQ(console.size(), 1u);
}

TEST_F(SimulatedLink, RunsWithoutAStatusLine) {
    // Clears away the panels SetUp loaded, so the link meets the set without a status line.
    ui::Engine::Get().Reset();
    plant_test::LoadLinkPanels((dir / "nostatus.uir").string(), false);
    auto link = Start(plant::LinkSettings{plant::SimulatedSettings{1}});
    SetOutput(3, 100.0);
    Advance(300);
    // Sensor 5 is the first of tank 3's pair, the tank that output 3 heats.
    EXPECT_GT(Raw(5), 100.0);
}

TEST_F(SimulatedLink, StopsFollowingTheTicksWhenStopped) {
    auto link = Start(plant::LinkSettings{plant::SimulatedSettings{1}});
    SetOutput(1, 100.0);
    Advance(10);
    // The tank is still heating at full output here, so a single further tick would show as a
    // changed reading.
    link->Stop();
    const double before = Raw(1);
    Advance(300);
    EXPECT_EQ(Raw(1), before);
}

struct WorkingDirectory {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::optional<std::string> file;  // none: no settings file
    const char* line;                 // the start of the status line
};

std::string SimulatedPlantFile(int seed) {
    testing_support::TomlBuilder toml;
    return toml.Set("link", "simulated").Table("simulated").Set("seed", seed).Text();
}

class EntryPoints : public SimulatedLink, public ::testing::WithParamInterface<WorkingDirectory> {};

// The program's entry points read the settings file of the working directory.
TEST_P(EntryPoints, ChooseTheLinkFromTheWorkingDirectory) {
    if (GetParam().file) WriteFile(plant::kLinkSettingsFile, *GetParam().file);
    const auto before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is changed just around the start
    // call, which has to read the settings before it returns.
    std::filesystem::current_path(dir);
    plant::StartPlantLink();
    std::filesystem::current_path(before);
    ui::Engine::Get().RunPosted();
    std::string expected = GetParam().line;
    // The table is built before a test clock is running, so the time is put in here: "since
    // (Qmlink" becomes "since", the start time, then "(Qmlink". The 6 is the length of "since ";
    // lines of a working link lack that word and stay as they are.
    if (const auto since = expected.find("since "); since != std::string::npos)
        expected.insert(since + 6, StartTime() + " ");
    EXPECT_EQ(StatusLine(), expected);
    // The test holds no link object of its own, so the link is ended here, before the fixture is
    // torn down.
    plant::StopPlantLink();
}

// Fault positions are line and column of the value, not the key: in "host = 5" on the third line
// the 5 stands in column 8, hence 3:8. With two faults the first is quoted and the other just
// counted.
INSTANTIATE_TEST_SUITE_P(
    Files, EntryPoints,
    ::testing::Values(
        WorkingDirectory{"no_file", std::nullopt, "Plant link: simulated plant (seed 1)"},
        WorkingDirectory{"seeded", SimulatedPlantFile(3), "Plant link: simulated plant (seed 3)"},
        WorkingDirectory{"damaged", "link = \"modbus\"\n[modbus]\nhost = 5\n",
                         "Plant link DOWN since (Qmlink.toml:3:8: 'modbus.host' must be a text; "
                         "no plant is linked)"},
        WorkingDirectory{"damaged_twice", "link = \"modbus\"\n[modbus]\nhost = 5\nport = \"x\"\n",
                         "Plant link DOWN since (Qmlink.toml:3:8: 'modbus.host' must be a text, "
                         "and 1 more fault on the console; no plant is linked)"},
        // Known to be damaged only once the panels give the raw readings' range.
        WorkingDirectory{"bound_outside_the_controls_range",
                         "link = \"modbus\"\n[modbus]\nhost = \"127.0.0.1\"\n"
                         "[modbus.readings]\nmin = 1200\n",
                         "Plant link DOWN since (Qmlink.toml:5:7: 'modbus.readings.min' "
                         "must be from -100 to 1000, the raw-reading control's "
                         "range, not 1200; no plant is linked)"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
