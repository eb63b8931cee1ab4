/*
 * Runs ui::ReplaceFile against real files and checks what it writes, which mode the file ends with
 * and what is left on disk when a step fails. The fixture is built anew for each test, so each
 * works in a TempFolder of its own. Success is read from the returned result, content and mode
 * from the disk. A temporary file left behind shows up in the folder's entry count or as the path
 * with ".new" added.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "ui/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    // Declared before path, which is built from it: members are initialised in the order of their
    // declaration.
    TempFolder dir{"atomic"};
    std::string path = dir / "Qmdll.txt";
};

TEST_F(ReplaceFileTest, WritesTheWholeContentWithTheModeAsked) {
    TempFolder::Write(path, "old");
    ::chmod(path.c_str(), 0644);
    // The old file has 0644, so 0600 afterwards can only come from the mode passed in.
    ASSERT_TRUE(ui::ReplaceFile(path, "1234 5678", 0600));
    EXPECT_EQ(TempFolder::Read(path), "1234 5678");
    EXPECT_EQ(TempFolder::Mode(path), 0600u);
    // One entry: the temporary file is gone once the call returns.
    EXPECT_EQ(dir.Entries(), 1u);
}

TEST_F(ReplaceFileTest, KeepsTheModeOfTheFileItReplaces) {
    TempFolder::Write(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ui::ReplaceFile(path, "new", ui::kKeepMode));
    EXPECT_EQ(TempFolder::Read(path), "new");
    EXPECT_EQ(TempFolder::Mode(path), 0640u);
}

TEST_F(ReplaceFileTest, AStaleTemporaryFileDoesNotLendItsMode) {
    // The mode given to open() counts only when the file is created. A leftover ".new" that was
    // merely opened and truncated would bring its 0666 along to the final name.
    TempFolder::Write(path + ".new", "left over");
    ::chmod((path + ".new").c_str(), 0666);
    ASSERT_TRUE(ui::ReplaceFile(path, "codes", 0600));
    EXPECT_EQ(TempFolder::Mode(path), 0600u);
    EXPECT_EQ(dir.Entries(), 1u);
}

// A disk that fills part-way through the write: the file size limit makes
// write() stop short and then fail, as a full disk does.
TEST_F(ReplaceFileTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    const std::string old(235, '7');
    TempFolder::Write(path, old);
    const std::string content(5000, 'n');

    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, write() returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Between the 235 bytes of the old file and the 5000 of the new: 1000 bytes fit, then the
    // write fails. Only the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and asserted further down. A failing ASSERT returns from the test at once
    // and would leave the limit and the ignored signal in force for the tests after it.
    const auto replaced = ui::ReplaceFile(path, content, ui::kKeepMode);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().message.find("cannot write"), std::string::npos)
        << replaced.error().message;
    EXPECT_EQ(TempFolder::Read(path), old);
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(ReplaceFileTest, ATemporaryFileThatCannotBeMadeLeavesTheOldFileWhole) {
    TempFolder::Write(path, "old");
    // A folder with something in it holds the temporary name: it can be neither opened for writing
    // nor removed by a plain unlink or rmdir.
    fs::create_directories(path + ".new/inside");
    EXPECT_FALSE(ui::ReplaceFile(path, "new", ui::kKeepMode));
    EXPECT_EQ(TempFolder::Read(path), "old");
}

TEST_F(ReplaceFileTest, AFolderInPlaceOfTheFileIsNotReplaced) {
    // rename() cannot put a file over a folder, so the failure comes at the last step, when the
    // new content is already written. That is why the ".new" file is checked for as well.
    fs::create_directories(path + "/inside");
    const auto replaced = ui::ReplaceFile(path, "new", ui::kKeepMode);
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().message.find("cannot replace"), std::string::npos)
        << replaced.error().message;
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
    EXPECT_FALSE(fs::exists(path + ".new"));
}

// An operator's read-only file stays as it is, even in a folder the program
// may write. Root may write any file, so the replacement runs as "nobody".
TEST_F(ReplaceFileTest, AReadOnlyFileIsReportedAndLeftAsItIs) {
    TempFolder::Write(path, "kept");
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0777);
    // The user is changed in a child process because a process that gives up root this way cannot
    // take it back, and the tests that follow run in the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after setuid() the process may no longer change it. Exit status 2
        // means the ids could not be changed, 1 that the file was replaced, 0 that the replacement
        // was refused. _exit() leaves the parent's exit handlers and buffered output alone.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(ui::ReplaceFile(path, "new", ui::kKeepMode) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the replacement was not reported";
    EXPECT_EQ(TempFolder::Read(path), "kept");
    EXPECT_EQ(TempFolder::Mode(path), 0444u);
    EXPECT_EQ(dir.Entries(), 1u);
}

// A file kept elsewhere through a link: the link stays and the file it leads
// to is replaced, with its temporary file beside it.
struct LinkCase {
    // Becomes the last part of the test's name, so it must be unique and hold letters and digits
    // only.
    const char* name;
    bool absolute;  // the link names its target by its full path
    bool chained;   // through a second link
    mode_t mode;
};

class ReplaceLinkedFile : public ReplaceFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ReplaceLinkedFile, KeepsTheLinkAndReplacesWhatItLeadsTo) {
    const LinkCase& c = GetParam();
    fs::create_directories(dir / "share");
    const std::string target = dir / "share/Qmdll.txt";
    TempFolder::Write(target, "old");
    ::chmod(target.c_str(), 0640);
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory, so "share/Qmdll.txt" leads into dir wherever the tests are run.
    const std::string first = c.absolute ? target : "share/Qmdll.txt";
    if (c.chained) {
        fs::create_symlink(first, dir / "via");
        fs::create_symlink("via", path);
    } else {
        fs::create_symlink(first, path);
    }
    ASSERT_TRUE(ui::ReplaceFile(path, "new", c.mode));
    EXPECT_TRUE(fs::is_symlink(path));
    // The link's own text must be unchanged: a link made anew with the full path would lead to the
    // same file and still fail here.
    EXPECT_EQ(fs::read_symlink(path), c.chained ? "via" : first);
    EXPECT_EQ(TempFolder::Read(target), "new");
    EXPECT_EQ(TempFolder::Mode(target), c.mode == ui::kKeepMode ? 0640u : c.mode);
    // The link and "share" make two entries, "via" a third. A temporary file left beside the link
    // would add one here, one left beside the target would add one to the count of "share".
    EXPECT_EQ(dir.Entries(), c.chained ? 3u : 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "share"), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, ReplaceLinkedFile,
                         ::testing::Values(LinkCase{"Relative", false, false, ui::kKeepMode},
                                           LinkCase{"Absolute", true, false, 0600},
                                           LinkCase{"Chained", false, true, ui::kKeepMode}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ReplaceFileTest, ALinkToNothingIsReportedAndKept) {
    // Neither "share" nor the file in it exists. The one entry counted at the end is the link
    // itself, so nothing was made in its place or beside it.
    fs::create_symlink("share/Qmsys.txt", path);
    const auto replaced = ui::ReplaceFile(path, "1 2", 0600);
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().message.find("cannot follow the link"), std::string::npos)
        << replaced.error().message;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(dir.Entries(), 1u);
}

TEST_F(ReplaceFileTest, AMissingFolderIsReported) {
    EXPECT_FALSE(ui::ReplaceFile(dir / "no such folder/Qmsys.txt", "1 2", 0600));
}

}  // namespace
