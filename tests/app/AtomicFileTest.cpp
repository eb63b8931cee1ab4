#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qm-atomic-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "Qmdll.txt").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static mode_t Mode(const std::string& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }

    fs::path dir;
    std::string path;
};

TEST_F(ReplaceFileTest, WritesTheWholeContentWithTheModeAsked) {
    Write("old");
    ::chmod(path.c_str(), 0644);
    ASSERT_EQ(ReplaceFile(path, "1234 5678", 0600), std::nullopt);
    EXPECT_EQ(Read(path), "1234 5678");
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(ReplaceFileTest, KeepsTheModeOfTheFileItReplaces) {
    Write("old");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(ReplaceFile(path, "new", kKeepMode), std::nullopt);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Mode(path), 0640u);
}

TEST_F(ReplaceFileTest, AStaleTemporaryFileDoesNotLendItsMode) {
    std::ofstream(path + ".new") << "left over";
    ::chmod((path + ".new").c_str(), 0666);
    ASSERT_EQ(ReplaceFile(path, "codes", 0600), std::nullopt);
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Entries(), 1u);
}

// A disk that fills part-way through the write: the file size limit makes
// write() stop short and then fail, as a full disk does.
TEST_F(ReplaceFileTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    const std::string old(235, '7');
    Write(old);
    const std::string content(5000, 'n');

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto fault = ReplaceFile(path, content, kKeepMode);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("cannot write"), std::string::npos) << *fault;
    EXPECT_EQ(Read(path), old);
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(ReplaceFileTest, ATemporaryFileThatCannotBeMadeLeavesTheOldFileWhole) {
    Write("old");
    fs::create_directories(path + ".new/inside");
    const auto fault = ReplaceFile(path, "new", kKeepMode);
    ASSERT_TRUE(fault);
    EXPECT_EQ(Read(path), "old");
}

TEST_F(ReplaceFileTest, AFolderInPlaceOfTheFileIsNotReplaced) {
    fs::create_directories(path + "/inside");
    const auto fault = ReplaceFile(path, "new", kKeepMode);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("cannot replace"), std::string::npos) << *fault;
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(ReplaceFileTest, AMissingFolderIsReported) {
    EXPECT_TRUE(ReplaceFile((dir / "no such folder" / "Qmsys.txt").string(), "1 2", 0600));
}

}  // namespace
