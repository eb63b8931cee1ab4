/*
 * Covers the life of the sample table: ImprimeValoresEnLaTabla writes a row, AvanzaTabla moves on
 * to the next, and SalvaTabla saves the image, blanks the cells and starts again at row 1. Writing
 * and advancing are separate calls, and a full table is saved once its thirtieth row is in place.
 * The image's path comes from TableImagePath, which turns the time of the save into a file name.
 */
#include <filesystem>

#include "tests/records/RecordsFixture.h"
#include "tests/support/CommaLocale.h"

namespace records_test {
namespace {

namespace fs = std::filesystem;
using SampleTableTest = RecordsFixture;

// The start time's text with each blank and colon turned into an underscore and the line end
// dropped. The two blanks before the 5 give two underscores.
constexpr const char* kFirstImage = "c:/Respaldo de Tratamientos/Sat_Jan__5_09_03_07_2008.bmp";

// With a count of 4 the row is the fifth, and Sensors[k] goes to column k + 2. Values are rounded
// to one decimal and padded on the left to eight characters; longer ones such as 1234567.9 are not
// cut. The count stays at 4 because writing does not advance it.
TEST_F(SampleTableTest, SampleRowHoldsTimeAndTemperaturesAtTheNextRow) {
    Table.contadortabla = 4;
    Sensors[0].TS = 98.6;
    Sensors[1].TS = -3.24;
    Sensors[10].TS = 1234567.89;
    Sensors[11].TS = 1e30;  // far beyond a cell's text: written whole
    SetTime(kStart + 5);

    ImprimeValoresEnLaTabla();

    EXPECT_EQ(Table.contadortabla, 4);
    EXPECT_EQ(Table.HFT[4], kStart + 5);
    EXPECT_EQ(Cell(1, 5), "Sat Jan  5 09:03:12 2008\n");
    EXPECT_EQ(Cell(2, 5), "    98.6");
    EXPECT_EQ(Cell(3, 5), "    -3.2");
    EXPECT_EQ(Cell(4, 5), "     0.0");
    EXPECT_EQ(Cell(12, 5), "1234567.9");
    EXPECT_EQ(Cell(13, 5), "1000000000000000019884624838656.0");
    EXPECT_EQ(Cell(1, 4), "");
    EXPECT_EQ(Cell(1, 6), "");
    EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(SampleTableTest, ThirtiethRowIsSavedWithTheTableThenAllIsBlankAndRowOneIsNext) {
    // Leaves the table one row short of full, which must not save anything yet.
    for (int i = 0; i < 29; ++i) {
        ImprimeValoresEnLaTabla();
        AvanzaTabla();
    }
    EXPECT_EQ(Table.contadortabla, 29);
    EXPECT_TRUE(images.saved.empty());

    Sensors[11].TS = 55.0;
    ImprimeValoresEnLaTabla();
    AvanzaTabla();

    ASSERT_EQ(images.saved.size(), 1u);
    const RecordingImages::Saved& image = images.saved[0];
    EXPECT_EQ(image.path, kFirstImage);
    EXPECT_TRUE(image.withLabel);
    EXPECT_EQ(image.Cell(13, 30), "    55.0");
    EXPECT_EQ(image.Cell(1, 1), Now());
    EXPECT_TRUE(fs::exists(kFirstImage));
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.contadortabla, 0);
}

// The numbers of the record keep their decimal point under a user's locale that
// writes a decimal comma (Qt takes the user's locale when the program starts).
TEST_F(SampleTableTest, NumbersKeepTheDecimalPointUnderADecimalCommaLocale) {
    // Must outlive both calls below, because its destructor sets the number format back to the
    // \"C\" locale.
    testing_support::CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    Sensors[0].TS = 98.6;

    ImprimeValoresEnLaTabla();
    ImprimirenImpresora();

    EXPECT_EQ(Cell(2, 1), "    98.6");
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts.at(3).substr(0, 9), "S01 98.6 ");
}

// The table is blanked and restarted whether or not the image was written.
class SaveTest : public RecordsFixture, public ::testing::WithParamInterface<bool> {};

// The parameter makes the writer report failure. The recording writer notes the call before it
// fails, so one saved image is expected either way. The file name follows the time of the save,
// one minute after the start.
TEST_P(SaveTest, SavesWhateverTheFillBlanksAndRestarts) {
    images.fail = GetParam();
    Table.contadortabla = 7;
    SetTime(kStart + 60);

    SalvaTabla();

    EXPECT_EQ(Table.HFT[7], kStart + 60);
    ASSERT_EQ(images.saved.size(), 1u);
    EXPECT_EQ(images.saved[0].path, "c:/Respaldo de Tratamientos/Sat_Jan__5_09_04_07_2008.bmp");
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.contadortabla, 0);
}

INSTANTIATE_TEST_SUITE_P(WriterWorksOrFails, SaveTest, ::testing::Bool());

// The clock stands still between the saves, so both get the same time in their names and the
// second is told apart by -2.
TEST_F(SampleTableTest, TwoSavesInOneSecondKeepBothImages) {
    SalvaTabla();
    SalvaTabla();

    ASSERT_EQ(images.saved.size(), 2u);
    EXPECT_EQ(images.saved[0].path, kFirstImage);
    EXPECT_EQ(images.saved[1].path, "c:/Respaldo de Tratamientos/Sat_Jan__5_09_03_07_2008-2.bmp");
    EXPECT_TRUE(fs::exists(images.saved[0].path));
    EXPECT_TRUE(fs::exists(images.saved[1].path));
}

struct PathCase {
    const char* tz;
    std::time_t time;
    const char* path;
};

class ImagePathTest : public RecordsFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ImagePathTest, DateAndTimeWithoutBlanksOrColonsInTheFolderThatKeepsItsBlanks) {
    // The C library takes the zone from TZ, and tzset makes it read the new value before the path
    // is built.
    setenv("TZ", GetParam().tz, 1);
    tzset();
    EXPECT_EQ(TableImagePath(GetParam().time), GetParam().path);
}

// CST6 means six hours behind UTC, so the same instant reads 03:03:07 instead of 09:03:07.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePathTest,
    ::testing::Values(
        PathCase{"UTC", kStart, kFirstImage},
        PathCase{"UTC", 1230767999, "c:/Respaldo de Tratamientos/Wed_Dec_31_23_59_59_2008.bmp"},
        PathCase{"CST6", kStart, "c:/Respaldo de Tratamientos/Sat_Jan__5_03_03_07_2008.bmp"}));

}  // namespace
}  // namespace records_test
