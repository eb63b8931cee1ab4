// Table images that cannot be written are kept and written later, in order and
// under their own names; the journal holds every row that no written image
// holds, so that the next start writes them.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/records/RecordsFixture.h"
#include "tests/support/TempFolder.h"
#include "ui/Notices.h"

namespace records_test {
namespace {

namespace fs = std::filesystem;

// A relative name, so it is looked up in the current folder. Some tests read the file and others
// make a folder of this name, so that it cannot be opened for writing.
constexpr const char* kJournal = "Qmrows.txt";

// Counts the lines that begin with `start`. `rfind` from position 0 can match only at the line's
// beginning, so the same text further along is not counted. A last line without a newline counts
// too, and an empty text gives 0.
long Lines(const std::string& text, const std::string& start) {
    long n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
}

class TableImagesTest : public RecordsFixture {
protected:
    // `rows` sample rows, one a second from `at`, then the table's save a
    // second after the last; returns the save's time.
    std::time_t SaveTable(std::time_t at, int rows) {
        for (int r = 0; r < rows; ++r) {
            SetTime(at + r);
            ImprimeValoresEnLaTabla();
            AvanzaTabla();
        }
        // The clock moves on before the save because the image is named by the time of saving:
        // SaveTable(kStart, 2) puts rows at 09:03:07 and 09:03:08 and names the image 09:03:09.
        // Rows added afterwards without another SetTime carry this time.
        SetTime(at + rows);
        SalvaTabla();
        return at + rows;
    }
    // The images written since the writer last failed, as it was given them.
    std::vector<RecordingImages::Saved> Written() {
        // An image handed to the writer counts only when a file stands at its path, so a save that
        // left no file is filtered out here.
        std::vector<RecordingImages::Saved> written;
        for (const auto& image : images.saved)
            if (fs::exists(image.path)) written.push_back(image);
        return written;
    }
    static std::string Notice() { return ui::NoticeOf(ui::Notice::TableImage); }
};

// What happens once the writer works again. Whichever it is, both kept images must come out.
enum class Then { NextSave, AMinuteLater, Exit };

class KeptImagesTest : public TableImagesTest, public ::testing::WithParamInterface<Then> {};

TEST_P(KeptImagesTest, AreAllWrittenInOrderUnderTheirOwnNamesWithEveryRow) {
    images.fail = true;
    const std::time_t first = SaveTable(kStart, 2);
    EXPECT_EQ(Notice(),
              "Table images not written: 1 table image (2 rows) waiting for c:/Respaldo de "
              "Tratamientos/: the image could not be written");
    const std::time_t second = SaveTable(kStart + 20, 3);
    EXPECT_NE(Notice().find("2 table images (5 rows)"), std::string::npos) << Notice();
    // The failed save still empties the table, so new rows never mix with those of the kept image.
    EXPECT_TRUE(TableBlank());
    images.fail = false;
    // Entries left from the failed saves would pass the check in Written() as soon as the retry
    // creates files at the same paths, and be counted twice.
    images.saved.clear();

    std::vector<std::time_t> names{first, second};
    switch (GetParam()) {
        case Then::NextSave:
            // The kept images go out before the new one, so its time comes last: three files, the
            // third named kStart + 41.
            names.push_back(SaveTable(kStart + 40, 1));
            break;
        case Then::AMinuteLater:
            // The two steps pin down the moment of the retry: nothing is written after 59 seconds,
            // and both images are after 60.
            Advance(59);
            EXPECT_TRUE(Written().empty()) << "tried again within the minute";
            Advance(1);
            break;
        case Then::Exit:
            SaveTableAtExit();
            break;
    }

    const auto written = Written();
    // An assertion rather than an expectation, since the lines below index into `written`.
    ASSERT_EQ(written.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(written[i].path, TableImagePath(names[i])) << i;
    // Cell takes the column, then the row. The first image has two rows, so row 3 is blank; the
    // second has three, so row 3 is filled up to column 13 and row 4 is blank.
    EXPECT_EQ(written[0].Cell(1, 2), ui::AscTime(kStart + 1));
    EXPECT_EQ(written[0].Cell(1, 3), " ");
    EXPECT_EQ(written[1].Cell(1, 1), ui::AscTime(kStart + 20));
    EXPECT_EQ(written[1].Cell(13, 3), "     0.0");
    EXPECT_EQ(written[1].Cell(1, 4), " ");
    EXPECT_EQ(Notice(), "");
    EXPECT_FALSE(fs::exists(kJournal)) << TempFolder::Read(kJournal);
}

INSTANTIATE_TEST_SUITE_P(Then, KeptImagesTest,
                         ::testing::Values(Then::NextSave, Then::AMinuteLater, Then::Exit));

// Something that stands where the images' folder should be: `make` puts it there, and `reason` is
// the system's error text that the notice must give after a colon.
struct Obstacle {
    const char* what;
    void (*make)();
    const char* reason;
};

class ObstacleTest : public TableImagesTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(ObstacleTest, TheImageWaitsWithTheReasonUntilTheObstacleIsGone) {
    GetParam().make();
    const std::time_t kept = SaveTable(kStart, 2);
    EXPECT_TRUE(Written().empty());
    EXPECT_NE(Notice().find(std::string(": ") + GetParam().reason), std::string::npos) << Notice();

    std::error_code ec;
    // The inner name goes first because `remove` takes a folder only when it is empty. It removes
    // a link itself, not its target. With `ec`, a name that cannot be removed does not throw, so
    // the same two lines serve both obstacles.
    fs::remove("c:/Respaldo de Tratamientos", ec);
    fs::remove("c:", ec);
    const std::time_t next = SaveTable(kStart + 10, 1);
    const auto written = Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].path, TableImagePath(kept));
    EXPECT_EQ(written[1].path, TableImagePath(next));
}

INSTANTIATE_TEST_SUITE_P(
    InThePlaceOfTheFolder, ObstacleTest,
    ::testing::Values(Obstacle{"a file", [] { std::ofstream("c:") << "not a folder"; },
                               "Not a directory"},
                      Obstacle{"a link to nowhere",
                               [] {
                                   // Here "c:" is an ordinary folder name in the current folder.
                                   // The link inside it exists but its target does not, so using
                                   // it as a folder fails.
                                   fs::create_directory("c:");
                                   fs::create_symlink("nowhere", "c:/Respaldo de Tratamientos");
                               },
                               "No such file or directory"}));

TEST_F(TableImagesTest, TheJournalHoldsEveryRowThatNoWrittenImageHolds) {
    SaveTable(kStart, 2);
    EXPECT_FALSE(fs::exists(kJournal)) << "emptied once its image is written";
    SetTime(kStart + 10);
    ImprimeValoresEnLaTabla();
    AvanzaTabla();
    // The row holds its time in seconds, kStart + 10, then its cells, split by tabs. The newline
    // that ends the time text is stored as a backslash and an n, which keeps the row on one line.
    EXPECT_EQ(Lines(TempFolder::Read(kJournal),
                    "row\t1199523797\tSat Jan  5 09:03:17 2008\\n\t     0.0\t"),
              1);

    images.fail = true;
    SaveTable(kStart + 20, 2);
    ImprimeValoresEnLaTabla();
    AvanzaTabla();
    const std::string journal = TempFolder::Read(kJournal);
    EXPECT_EQ(journal.rfind("image\tc:/Respaldo de Tratamientos/Sat_Jan__5_09_03_29_2008.bmp\n", 0),
              0u)
        << journal;
    // The open row of 09:03:17 went into the failed image with the two new ones, and one more was
    // added after the save: 1 + 2 + 1 = 4. The two rows of the written image are gone.
    EXPECT_EQ(Lines(journal, "row\t"), 4) << journal;
    EXPECT_EQ(Lines(journal, "table"), 1) << journal;
}

TEST_F(TableImagesTest, AJournalThatCouldNotBeWrittenIsWrittenWholeWithTheNextRow) {
    fs::create_directory(kJournal);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        ImprimeValoresEnLaTabla();
        AvanzaTabla();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Two rows fail to reach the journal, but the console is told once.
    EXPECT_EQ(Lines(said, "Qmrows.txt could not be written: "), 1) << said;

    fs::remove(kJournal);
    ImprimeValoresEnLaTabla();
    AvanzaTabla();
    // The two rows that failed and the new one: the journal is rebuilt from memory, not just
    // appended to.
    EXPECT_EQ(Lines(TempFolder::Read(kJournal), "row\t"), 3);
}

// What the program holds when it is killed: a kept image and open rows.
TEST_F(TableImagesTest, TheNextStartWritesTheJournalsImagesNamedByTheirOwnTime) {
    images.fail = true;
    const std::time_t kept = SaveTable(kStart, 2);
    SetTime(kStart + 100);
    ImprimeValoresEnLaTabla();
    AvanzaTabla();
    SetTime(kStart + 130);
    Commit(MAINPANEL_PRINTSWITCH, 1);  // an event row of two cells

    images.fail = false;
    images.saved.clear();
    // Stands in for a new process: the engine is reset and StartProgram clears the table, so the
    // old rows can come only from the journal. The writer must be working and set again before
    // StartProgram, which already writes the journal's images.
    ui::Engine::Get().Reset();
    ui::Engine::Get().SetImages(&images);
    // An hour later, so that an image named by the time of the restart would show up as wrong.
    SetTime(kStart + 3600);
    testing::internal::CaptureStderr();
    StartProgram();
    const std::string said = testing::internal::GetCapturedStderr();

    const auto written = Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].path, TableImagePath(kept));
    EXPECT_EQ(written[0].Cell(1, 2), ui::AscTime(kStart + 1));
    // The open rows were never saved, so their image takes the time of its last row, kStart + 130.
    EXPECT_EQ(written[1].path, TableImagePath(kStart + 130));
    EXPECT_EQ(written[1].Cell(1, 1), ui::AscTime(kStart + 100));
    EXPECT_EQ(written[1].Cell(1, 2), ui::AscTime(kStart + 130));
    // The event row has two cells; the third is filled with a blank.
    EXPECT_EQ(written[1].Cell(3, 2), " ");
    EXPECT_NE(said.find("Qmrows.txt: 2 table images (4 rows) of the last run not yet written"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(kJournal));
    EXPECT_EQ(Table.contadortabla, 0);
    EXPECT_EQ(Cell(1, 1), "") << "the table starts empty";
}

TEST_F(TableImagesTest, DamagedJournalLinesAndARowCutShortAreLeftOut) {
    // Twelve tabs after the time make thirteen cells, the last twelve empty.
    const std::string row = "row\t1199523800\tSat Jan  5 09:03:20 2008\\n" + std::string(12, '\t');
    // Four lines: two good rows, one whose time is not a number, and one cut off without a
    // newline. The two good rows have no image line before them and still form one image, named by
    // the time of the last.
    std::ofstream(kJournal) << row << "\nrow\tnot a time\n" << row << "\nrow\t11995";
    testing::internal::CaptureStderr();
    WriteJournalOfLastRun();
    const std::string said = testing::internal::GetCapturedStderr();

    ASSERT_EQ(images.saved.size(), 1u);
    EXPECT_EQ(images.saved[0].path, TableImagePath(1199523800));
    EXPECT_EQ(images.saved[0].Cell(1, 2), "Sat Jan  5 09:03:20 2008\n");
    EXPECT_EQ(images.saved[0].Cell(1, 3), " ");
    EXPECT_NE(said.find("Qmrows.txt has 2 damaged lines, left out; it is kept as Qmrows.txt.bad"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(kJournal));
    EXPECT_EQ(TempFolder::Read("Qmrows.txt.bad").substr(0, row.size()), row);
}

TEST_F(TableImagesTest, AHundredImagesAreKeptAndTheBoundIsSaid) {
    images.fail = true;
    testing::internal::CaptureStderr();
    // Save i falls at kStart + 2i + 1. The hundredth (i = 99) fills the store; the next (i = 100),
    // at kStart + 201 or 09:06:28, is the one lost, so the older images stay.
    for (int i = 0; i < 101; ++i) SaveTable(kStart + 2 * i, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("100 table images wait for c:/Respaldo de Tratamientos/, the most that "
                        "are kept: the next table that cannot be written is lost"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Table image lost: c:/Respaldo de Tratamientos/"
                        "Sat_Jan__5_09_06_28_2008.bmp (1 row): 100 images already wait"),
              std::string::npos)
        << said;
    EXPECT_NE(Notice().find("100 table images (100 rows) waiting"), std::string::npos);
    EXPECT_NE(Notice().find("no more can be kept"), std::string::npos) << Notice();

    images.fail = false;
    images.saved.clear();
    Advance(60);
    const auto written = Written();
    ASSERT_EQ(written.size(), 100u);
    EXPECT_EQ(written.back().path, TableImagePath(kStart + 2 * 99 + 1));
}

// Whether the journal can take the rows decides if images unwritten at exit are kept for the next
// start or lost; `said` is the console text for each case.
struct ExitCase {
    bool journal_writable;
    const char* said;
};

class UnwritableAtExitTest : public TableImagesTest,
                             public ::testing::WithParamInterface<ExitCase> {};

TEST_P(UnwritableAtExitTest, TheConsoleSaysHowManyImagesAndRowsAndWhereTheyAre) {
    if (!GetParam().journal_writable) fs::create_directory(kJournal);
    images.fail = true;
    SaveTable(kStart, 2);
    // This open row becomes a second image at exit, which makes 2 images and 3 rows with the two
    // already kept.
    ImprimeValoresEnLaTabla();
    AvanzaTabla();
    testing::internal::CaptureStderr();
    SaveTableAtExit();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
    if (GetParam().journal_writable) {
        EXPECT_TRUE(popups.popups.empty());
        EXPECT_EQ(Lines(TempFolder::Read(kJournal), "row\t"), 3);
    } else {
        // Only a real loss brings up a popup. The console, the popup and the notice must then
        // carry the same message.
        ASSERT_EQ(popups.popups.size(), 1u);
        EXPECT_EQ(popups.popups[0].title, "Table images lost");
        EXPECT_NE(said.find(popups.popups[0].message), std::string::npos);
        EXPECT_EQ(Notice(), popups.popups[0].message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Journal, UnwritableAtExitTest,
    ::testing::Values(
        ExitCase{true,
                 "2 table images (3 rows) could not be written to c:/Respaldo de Tratamientos/: "
                 "the image could not be written; Qmrows.txt keeps them and the next start "
                 "writes them"},
        ExitCase{false,
                 "2 table images (3 rows) lost: they could not be written to c:/Respaldo "
                 "de Tratamientos/: the image could not be written"}));

}  // namespace
}  // namespace records_test
