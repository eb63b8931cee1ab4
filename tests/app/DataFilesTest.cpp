// The entry's data files in shapes that must neither hang the program nor pass
// for files: each is refused at once, with its reason on standard error, and a
// linked file is saved through its link.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/CodeFile.h"
#include "app/SettingsFile.h"
#include "core/Quelmara.h"
#include "tests/support/DataFiles.h"
#include "tests/support/OddFiles.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::OddFile;

using testing_support::kCodes;
using testing_support::kSettings;

class EntryFixture : public testing_support::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ui::DisplayPanel(Panels.hStartPanel);
        testing_support::WriteDataFiles();
    }

    // The operator types the start code and, when it undims, enters.
    void Enter() {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        ui::Engine::Get().CommitNumber(Panels.hStartPanel, STARTPANEL_CODE, 24681357);
        if (ui::Engine::Get().Press(Panels.hStartPanel, STARTPANEL_ENTER) == ui::InputResult::Done)
            entered = true;
        took = std::chrono::steady_clock::now() - start;
        console = ::testing::internal::GetCapturedStdout();
        errors = ::testing::internal::GetCapturedStderr();
    }

    bool entered = false;
    std::chrono::steady_clock::duration took{};
    std::string console;
    std::string errors;
};

struct OddCase {
    const char* file;
    OddFile kind;
    std::string text;   // a file too large holds it over and over
    std::size_t limit;  // the most its reader takes
};

class OddDataFile : public EntryFixture, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddDataFile, IsRefusedAtOnceWithItsReason) {
    const OddCase& c = GetParam();
    testing_support::MakeOddFile(c.file, c.kind, c.text, c.limit);
    {
        testing_support::FifoRelease release(c.file);
        Enter();
    }
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_NE(errors.find(std::string(c.file) + ": "), std::string::npos) << errors;
    const bool start = c.file == std::string(kStartCodeFile);
    // The start code's own word for a file too large: it is damaged.
    const char* fault =
        start && c.kind == OddFile::TooLarge ? "damaged" : testing_support::OddFileFault(c.kind);
    EXPECT_NE(errors.find(fault), std::string::npos) << errors;
    if (start) {
        EXPECT_FALSE(entered) << "the start panel was passed";
        EXPECT_EQ(console, "");
        return;
    }
    ASSERT_TRUE(entered);
    EXPECT_EQ(console, "Error General Llame al Tecnico");
    EXPECT_TRUE(ui::Engine::Get().QuitRequested());
    if (c.file == std::string(kSettingsFile))
        EXPECT_EQ(Config.mxi, 0) << "settings were taken";
    else
        EXPECT_FALSE(Codes.loaded) << "codes were taken";
}

std::vector<OddCase> OddCases() {
    const OddCase files[] = {{kSettingsFile, {}, kSettings + " ", kSettingsFileLimit},
                             {kAccessCodeFile, {}, kCodes + " ", kAccessCodeFileLimit},
                             {kStartCodeFile, {}, " ", kStartCodeFileLimit}};
    std::vector<OddCase> cases;
    for (const OddCase& f : files)
        for (OddFile kind : testing_support::kOddFiles)
            cases.push_back({f.file, kind, f.text, f.limit});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, OddDataFile, ::testing::ValuesIn(OddCases()),
                         [](const auto& test) {
                             std::string name = test.param.file;
                             name.resize(name.find('.'));
                             return name + testing_support::OddFileName(test.param.kind);
                         });

// A settings file kept in a shared folder through a link keeps the link; the
// file it leads to gets what the close saves.
TEST_F(EntryFixture, ALinkedSettingsFileIsSavedThroughItsLink) {
    fs::create_directories("share");
    fs::rename(kSettingsFile, "share/Qmdll.txt");
    fs::create_symlink("share/Qmdll.txt", kSettingsFile);
    Enter();
    ASSERT_TRUE(entered);
    ASSERT_EQ(console, "");
    ui::DisplayPanel(Panels.hConfigPanel);
    ui::Engine& e = ui::Engine::Get();
    ASSERT_EQ(e.CommitNumber(Panels.hConfigPanel, CONFIGPANEL_CTRLCODE, 4321),
              ui::InputResult::Done);
    ASSERT_EQ(e.CommitNumber(Panels.hConfigPanel, CONFIGPANEL_MAXTEMP, 210.0),
              ui::InputResult::Done);
    ASSERT_EQ(e.Press(Panels.hConfigPanel, CONFIGPANEL_CLOSE), ui::InputResult::Done);
    EXPECT_TRUE(fs::is_symlink(kSettingsFile));
    EXPECT_NE(TempFolder::Read("share/Qmdll.txt").find(" 210.0 "), std::string::npos)
        << TempFolder::Read("share/Qmdll.txt");
    EXPECT_FALSE(fs::exists("Qmdll.txt.new") || fs::exists("share/Qmdll.txt.new"));
}

}  // namespace
