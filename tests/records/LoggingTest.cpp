#include <array>
#include <string>
#include <vector>

#include "tests/records/RecordsFixture.h"

namespace records_test {
namespace {

using LoggingTest = RecordsFixture;
using Texts = std::vector<std::string>;

constexpr std::array<int, kTanks> kReadLamps = {MAINPANEL_READLED_T1, MAINPANEL_READLED_T2,
                                                MAINPANEL_READLED_T3, MAINPANEL_READLED_T4,
                                                MAINPANEL_READLED_T5, MAINPANEL_READLED_T6};
constexpr std::array<int, kTanks> kPrintLamps = {MAINPANEL_PRINTLED_T1, MAINPANEL_PRINTLED_T2,
                                                 MAINPANEL_PRINTLED_T3, MAINPANEL_PRINTLED_T4,
                                                 MAINPANEL_PRINTLED_T5, MAINPANEL_PRINTLED_T6};

// Calls the timer callback directly, so a test decides exactly how many ticks fall on a given
// time.
void Tick() { Printer_And_Tab_Time(Panels.hMainPanel, 0, ui::EVENT_TIMER_TICK, nullptr, 0, 0); }

// The readings-off control is checked the other way round from the other three: it is dimmed while
// readings are on and usable while they are off.
void ExpectReadingsControls(int on) {
    for (int control : {MAINPANEL_PRINTSWITCH, MAINPANEL_READON_A, MAINPANEL_READON_B})
        EXPECT_EQ(RecordsFixture::MainDimmed(control), on == 0) << "control " << control;
    EXPECT_EQ(RecordsFixture::MainDimmed(MAINPANEL_READOFF), on == 1);
}

// Printing is marked as on and COM2 is moved off its start value beforehand, so the test can show
// that switching readings on writes its row without a printer job and without restarting the
// interval count.
TEST_F(LoggingTest, ReadingsOnEnablesTheirControlsAndWritesARowWithoutReport) {
    Table.printonoff = 1;
    Table.COM2 = 2;
    Sensors[0].TS = 70.0;

    Commit(MAINPANEL_READSWITCH, 1);

    EXPECT_EQ(Table.tomarlect, 1);
    ExpectReadingsControls(1);
    for (int lamp : kReadLamps) EXPECT_EQ(MainValue(lamp), 1) << "lamp " << lamp;
    EXPECT_EQ(Cell(1, 1), Now());
    EXPECT_EQ(Cell(2, 1), "    70.0");
    EXPECT_EQ(Table.contadortabla, 1);
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(images.saved.empty());
    EXPECT_EQ(Table.COM2, 2);
}

// With 29 rows counted, the sample taken by the switch lands in row 30 and triggers the save
// within the same commit. The image still has that row, while the live table is already blank.
TEST_F(LoggingTest, ReadingsOnAfterTwentyNineRowsSavesAtOnce) {
    Table.contadortabla = 29;
    Commit(MAINPANEL_READSWITCH, 1);
    ASSERT_EQ(images.saved.size(), 1u);
    EXPECT_EQ(images.saved[0].Cell(1, 30), Now());
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.contadortabla, 0);
}

TEST_F(LoggingTest, ReadingsOffDimsTheirControlsAndSavesEvenABlankTable) {
    Commit(MAINPANEL_READSWITCH, 1);
    SalvaTabla();  // no row since this save
    // Drops the images recorded so far, so the single one expected below can only come from
    // switching readings off.
    images.saved.clear();
    Table.COM2 = 3;

    Commit(MAINPANEL_READSWITCH, 0);

    EXPECT_EQ(Table.tomarlect, 0);
    ExpectReadingsControls(0);
    for (int lamp : kReadLamps) EXPECT_EQ(MainValue(lamp), 0) << "lamp " << lamp;
    EXPECT_EQ(MainValue(MAINPANEL_PRINTSWITCH), 0);
    ASSERT_EQ(images.saved.size(), 1u);
    // A blanked cell holds one blank, not an empty string, which tells a table cleared by a save
    // from one that was never written.
    EXPECT_EQ(images.saved[0].Cell(1, 1), " ");
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.contadortabla, 0);
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_EQ(Table.COM2, 3);
}

// The order matters here: the \"Printer Off\" notice must be in row 3 before the table is saved,
// or the image would lack it. The notice is also printed, although it announces that printing
// ends.
TEST_F(LoggingTest, ReadingsOffTurnsAPrinterThatIsOnOffInFull) {
    Commit(MAINPANEL_READSWITCH, 1);   // row 1
    Commit(MAINPANEL_PRINTSWITCH, 1);  // row 2
    // Removes the job of the \"Printer On\" notice, leaving only what the next commit prints.
    printer.jobs.clear();

    Commit(MAINPANEL_READSWITCH, 0);  // row 3, then the save

    EXPECT_EQ(Table.printonoff, 0);
    for (int lamp : kPrintLamps) EXPECT_EQ(MainValue(lamp), 0) << "lamp " << lamp;
    EXPECT_EQ(MainValue(MAINPANEL_PRINTSWITCH), 0);
    ASSERT_EQ(images.saved.size(), 1u);
    EXPECT_EQ(images.saved[0].Cell(2, 2), "Printer On");
    EXPECT_EQ(images.saved[0].Cell(1, 3), Now());
    EXPECT_EQ(images.saved[0].Cell(2, 3), "Printer Off");
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.contadortabla, 0);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts, (Texts{kHeading, Now(), "Printer Off"}));

    Press("BPrint");
    EXPECT_EQ(printer.jobs.size(), 1u);  // nothing prints once printing is off
}

// Readings on with the interval `mxi`: the rows written after each minute boundary.
struct IntervalCase {
    // The interval in minute boundaries. The cases show 0 and -5 working like 1, with a row at
    // each boundary.
    int mxi;
    std::vector<int> rows;
};

class IntervalTest : public RecordsFixture, public ::testing::WithParamInterface<IntervalCase> {};

// One tick is sent at second 0 of each successive minute from 09:04:00. With mxi 3 the count of
// rows runs 0, 0, 1, so the first row is stamped 09:06:00; with the other intervals the first tick
// already writes it, at 09:04:00.
TEST_P(IntervalTest, ASampleAtEveryIntervalOfMinuteBoundaries) {
    Config.mxi = GetParam().mxi;
    Table.tomarlect = 1;
    std::vector<int> rows;
    for (std::size_t i = 0; i < GetParam().rows.size(); ++i) {
        SetTime(kFirstBoundary + 60 * static_cast<std::time_t>(i));
        Tick();
        rows.push_back(Table.contadortabla);
    }
    EXPECT_EQ(rows, GetParam().rows);
    EXPECT_EQ(Cell(1, 1),
              "Sat Jan  5 09:" + std::string(GetParam().mxi == 3 ? "06" : "04") + ":00 2008\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, IntervalTest,
                         ::testing::Values(IntervalCase{3, {0, 0, 1, 1, 1, 2, 2}},
                                           IntervalCase{1, {1, 2, 3, 4}},
                                           IntervalCase{0, {1, 2, 3}},
                                           IntervalCase{-5, {1, 2, 3}}));

// COM2 starts at 1, goes up with each counted tick and returns to 1 when the interval is complete
// and a sample is taken. With mxi 3 it reads 2 after the first counted tick, 3 after the second,
// and the third writes row 2. Switching readings off and on saves the table but leaves COM2 where
// it was.
TEST_F(LoggingTest, OnlyTicksInSecondZeroWhileReadingsAreOnCountBoundaries) {
    Config.mxi = 3;
    Commit(MAINPANEL_READSWITCH, 1);  // row 1; the count stands at 1
    // These two ticks fall in seconds 59 and 30, so neither is counted.
    SetTime(kFirstBoundary - 1);
    Tick();
    SetTime(kFirstBoundary + 30);
    Tick();
    EXPECT_EQ(Table.COM2, 1);

    SetTime(kFirstBoundary);
    Tick();  // one boundary
    Commit(MAINPANEL_READSWITCH, 0);
    Tick();  // readings off: not counted
    EXPECT_EQ(Table.COM2, 2);
    EXPECT_EQ(Table.contadortabla, 0);

    Commit(MAINPANEL_READSWITCH, 1);  // row 1 again; the count goes on
    Tick();
    EXPECT_EQ(Table.COM2, 3);
    Tick();  // a second tick within the same second 0 counts too
    EXPECT_EQ(Table.COM2, 1);
    EXPECT_EQ(Table.contadortabla, 2);
}

TEST_F(LoggingTest, SampleThatFillsRowThirtyIsReportedAfterTheSave) {
    Commit(MAINPANEL_PRINTSWITCH, 1);
    printer.jobs.clear();
    // Moves the count straight to 29, so that the next sample is the one that fills the table.
    Table.contadortabla = 29;
    // The printer notice above was handled at kStart, so a stamp of kStart + 9 in HFT[0] can only
    // come from the sample taken below.
    SetTime(kStart + 9);

    TomaMuestra();

    ASSERT_EQ(images.saved.size(), 1u);
    EXPECT_EQ(images.saved[0].Cell(1, 30), Now());
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.HFT[0], kStart + 9);  // the report stamps the new row
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts.at(1), Now());
}

class SampleButtonTest : public RecordsFixture, public ::testing::WithParamInterface<int> {};

// The parameter is both the printing state and the number of jobs expected: 0 gives a row alone, 1
// a row and one job. Column 13 is the last sensor's, since column 1 holds the time.
TEST_P(SampleButtonTest, WritesARowWithReadingsOffAndPrintsWhenPrintingIsOn) {
    Table.printonoff = GetParam();
    Press("BPrint");
    EXPECT_EQ(Cell(1, 1), Now());
    EXPECT_EQ(Cell(13, 1), "     0.0");
    EXPECT_EQ(Table.contadortabla, 1);
    EXPECT_EQ(printer.jobs.size(), static_cast<std::size_t>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(PrintingOffAndOn, SampleButtonTest, ::testing::Values(0, 1));

// Every callback of this subsystem ignores events other than its own.
struct ForeignEvent {
    const char* name;
    ui::Callback callback;
    int event;
};

class ForeignEventTest : public RecordsFixture,
                         public ::testing::WithParamInterface<ForeignEvent> {};

// The switches are set to 1 without a commit, while the program's own state stays at 0. A callback
// that acted on a foreign event would therefore leave a visible change, such as SGraph at 1, a
// higher COM2 or a new row.
TEST_P(ForeignEventTest, ChangesNothing) {
    for (int control : {MAINPANEL_READSWITCH, MAINPANEL_PRINTSWITCH})
        ui::SetCtrlVal(Panels.hMainPanel, control, 1);
    ui::SetCtrlVal(Panels.hGraphPanelT1, GRAPHPANELT1_CHARTSWITCH, 1);
    Table.tomarlect = 1;  // and the clock at second 0, for the logging timer
    SetTime(kFirstBoundary);

    GetParam().callback(Panels.hMainPanel, 0, GetParam().event, nullptr, 0, 0);

    EXPECT_EQ(Table.printonoff, 0);
    EXPECT_EQ(Table.tomarlect, 1);
    EXPECT_EQ(Table.COM2, 1);
    EXPECT_EQ(Table.contadortabla, 0);
    EXPECT_EQ(Tanks[0].SGraph, 0);
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(images.saved.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, ForeignEventTest,
    ::testing::Values(ForeignEvent{"Printer_On_Off", Printer_On_Off, 2},
                      ForeignEvent{"Read_Data", Read_Data, ui::EVENT_TIMER_TICK},
                      ForeignEvent{"BPrint", BPrint, 2},
                      ForeignEvent{"Switch_de_Grafica_T1", Switch_de_Grafica_T1, 2},
                      ForeignEvent{"Printer_And_Tab_Time", Printer_And_Tab_Time, ui::EVENT_COMMIT}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace records_test
