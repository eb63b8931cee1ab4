#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CodeFile.h"
#include "app/SettingsFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The installation's set-up: the first data files it makes must be files that
// the program reads as they are.
class InstallData : public ::testing::Test {
protected:
    int Install(const std::vector<std::string>& environment = {}) {
        const testing_support::Finished run = testing_support::Run(
            {"bash", QUELMARA_SOURCE_DIR "/scripts/install-data.sh", dir / "data"},
            {.environment = environment, .errors = testing_support::Stream::Piped});
        output = run.output;
        return run.status.value_or(-1);
    }
    std::string File(const char* name) const { return dir / (std::string("data/") + name); }
    std::string Read(const char* name) const { return TempFolder::Read(File(name)); }
    mode_t Mode(const char* name) const { return TempFolder::Mode(File(name)); }

    TempFolder dir{"install"};
    std::string output;
};

TEST_F(InstallData, MakesFilesTheProgramReads) {
    ASSERT_EQ(Install({"QM_START_CODE=24681357", "QM_CONTROL_CODE=4321", "QM_CAL_CODE=01234"}), 0)
        << output;
    EXPECT_EQ(ParseStartCode(Read("Qmstart.txt")), 24681357);
    EXPECT_EQ(Read("Qmsys.txt"), FormatCodes({4321 + AccessCodeOffset, 1234 + AccessCodeOffset}));
    EXPECT_EQ(Mode("Qmstart.txt"), 0600u);
    EXPECT_EQ(Mode("Qmsys.txt"), 0600u);
    EXPECT_NE(output.find("Start code: 24681357"), std::string::npos) << output;
    EXPECT_NE(output.find("Control code: 4321, calibration code: 1234"), std::string::npos)
        << output;
    EXPECT_NE(output.find(File("Qmsys.txt")), std::string::npos) << output;

    // The first settings are in the form the program writes, and workable.
    const std::string settings = Read("Qmdll.txt");
    std::FILE* in = std::fopen(File("Qmdll.txt").c_str(), "r");
    ASSERT_NE(in, nullptr);
    ConfigRecord c;
    EXPECT_TRUE(ReadSettings(in, c));
    std::fclose(in);
    EXPECT_EQ(FormatSettings(c), settings);
    EXPECT_EQ(c.TMC, 1.0F);
    EXPECT_GT(c.TMAX, c.TALARMA);
    for (const TankConfig& t : c.Tank) {
        EXPECT_GE(t.MinSP1aSP2, 1);
        EXPECT_GT(t.SP1, c.TALARMA);
        EXPECT_LT(t.SP2, c.TMAX);
        EXPECT_GT(t.Kc, 0.0F);
    }
}

// Two files are there beforehand with contents that are easy to recognise. Only the missing start
// code is added, which makes three.
TEST_F(InstallData, KeepsFilesThatAreThere) {
    fs::create_directories(dir / "data");
    TempFolder::Write(File("Qmsys.txt"), "1 2");
    TempFolder::Write(File("Qmdll.txt"), "5");
    ASSERT_EQ(Install(), 0) << output;
    EXPECT_EQ(Read("Qmsys.txt"), "1 2");
    EXPECT_EQ(Read("Qmdll.txt"), "5");
    EXPECT_TRUE(ParseStartCode(Read("Qmstart.txt")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), {}), 3);
}

TEST_F(InstallData, DrawsCodesThatTheFieldsTake) {
    ASSERT_EQ(Install(), 0) << output;
    const auto start = ParseStartCode(Read("Qmstart.txt"));
    ASSERT_TRUE(start);
    EXPECT_GE(*start, 10000000);
    std::FILE* in = std::fopen(File("Qmsys.txt").c_str(), "r");
    ASSERT_NE(in, nullptr);
    StoredCodes codes;
    EXPECT_TRUE(ReadCodes(in, codes));
    std::fclose(in);
}

TEST_F(InstallData, RefusesACodeThatIsNoCode) {
    EXPECT_NE(Install({"QM_CONTROL_CODE=123456789"}), 0);
    EXPECT_FALSE(fs::exists(File("Qmsys.txt")));
    EXPECT_FALSE(fs::exists(File("Qmstart.txt")));
}

}  // namespace
