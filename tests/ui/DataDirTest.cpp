// The data folder is found from the program's own folder: the installed one
// first, then the one a build folder names, and no path of the build else.

#include "ui/DataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Lays out a small install tree in a temporary folder, in which "bin" stands for the program's
// folder; each test adds the data folders it needs and asks for the result.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(root_ / "bin"); }
    void NameInBuild(const fs::path& dir) {
        // The line ends in a newline that must not turn up in the path found.
        std::ofstream(root_ / "bin" / ui::kBuildDataDirFile) << dir.string() << "\n";
    }
    TempFolder folder_{"datadir"};
    // Declared after folder_, because members are initialized in that order and this copies its
    // path.
    const fs::path root_ = folder_.Path();
};

TEST_F(DataDirTest, InstalledFolderBesideTheProgramsFolder) {
    fs::create_directories(root_ / "share" / "quelmara");
    EXPECT_EQ(ui::FindDataDir(root_ / "bin"), (root_ / "share" / "quelmara").string());
}

TEST_F(DataDirTest, InstalledFolderComesBeforeTheBuildsOne) {
    fs::create_directories(root_ / "share" / "quelmara");
    fs::create_directories(root_ / "sources" / "data");
    // Both folders exist here, so only the order of the search decides.
    NameInBuild(root_ / "sources" / "data");
    EXPECT_EQ(ui::FindDataDir(root_ / "bin"), (root_ / "share" / "quelmara").string());
}

TEST_F(DataDirTest, BuildFolderNamesTheSourcesDataFolder) {
    fs::create_directories(root_ / "sources" / "data");
    NameInBuild(root_ / "sources" / "data");
    EXPECT_EQ(ui::FindDataDir(root_ / "bin"), (root_ / "sources" / "data").string());
}

TEST_F(DataDirTest, NoneWhenNeitherIsThere) {
    EXPECT_EQ(ui::FindDataDir(root_ / "bin"), "");
    // The build file now names a folder that was never made, which must count as none.
    NameInBuild(root_ / "gone");
    EXPECT_EQ(ui::FindDataDir(root_ / "bin"), "");
}

}  // namespace
