/*
 * Checks what the treatment switch does at the moment it is turned: the clock texts, lamp and
 * dimming, the countdown it loads, and the table rows and print jobs that record start and finish.
 * Switching on uses the duration last taken by a tick, so a tick must come between setting a
 * duration and switching. Time moves only through Tick and SetClock, which lets the expected times
 * be written out in full.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "treatment/TreatmentFixture.h"

namespace treatment_test {
namespace {

constexpr const char* kHeading = "******* Name of the Packer *******";

struct ClockCase {
    int hour, minute, second, minutes;
    const char* start;
    const char* end;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.hour << ":" << c.minute << ":" << c.second << " + " << c.minutes << " min";
}

class StartClockTexts : public TreatmentTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(StartClockTexts, ShowStartAndExpectedEndAndLoadTheCountdown) {
    const ClockCase& c = GetParam();
    Duration(1, c.minutes);
    // The tick takes the duration but also moves the clock on by a second, so the clock is set
    // after it.
    Tick();
    SetClock(c.hour, c.minute, c.second);
    Switch(1, 1);
    EXPECT_EQ(Text(MAINPANEL_STARTTIME_T1), c.start);
    EXPECT_EQ(Text(MAINPANEL_ENDTIME_T1), c.end);
    const TreatmentState& t = State(1);
    EXPECT_EQ(t.TCOM, 1);
    // The minutes are loaded whole, without a carry into hours: a duration of 130 gives MM 130 and
    // HH 0. The one second is used up by the first tick.
    EXPECT_EQ(t.HH, 0);
    EXPECT_EQ(t.MM, c.minutes);
    EXPECT_EQ(t.SS, 1);
}

// The second and third cases pass midnight: 23:59:59 plus 999 minutes, which is 16 hours and 39
// minutes, ends at 16:38:59. The last has no duration, so its start and end agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartClockTexts,
    ::testing::Values(ClockCase{10, 20, 5, 130, "10  :  20  :   5", "12  :  30  :   5"},
                      ClockCase{23, 30, 15, 45, "23  :  30  :  15", " 0  :  15  :  15"},
                      ClockCase{23, 59, 59, 999, "23  :  59  :  59", "16  :  38  :  59"},
                      ClockCase{9, 3, 7, 0, " 9  :   3  :   7", " 9  :   3  :   7"}));

TEST_F(TreatmentTest, StartLightsAndDimsStopDarkensAndUndims) {
    StartTank(1, 90);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), 1);
    EXPECT_TRUE(Dimmed(MAINPANEL_DURATION_T1));
    EXPECT_EQ(State(1).Micro, 1);
    Tick(5);
    Switch(1, 0);
    EXPECT_EQ(State(1).Micro, 0);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), 0);
    EXPECT_FALSE(Dimmed(MAINPANEL_DURATION_T1));
    EXPECT_EQ(TimeTexts1(),
              "No Treatment at this Time|No Treatment at this Time|No Treatment at this Time");
}

struct RecordCase {
    int readings, printer;
    // What the two switches should bring about: table rows and print jobs.
    bool rows, prints;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << "readings " << c.readings << " printer " << c.printer;
}

class StartAndFinishRecords : public TreatmentTest,
                              public ::testing::WithParamInterface<RecordCase> {};

TEST_P(StartAndFinishRecords, FollowTheReadingsAndPrinterSwitches) {
    const RecordCase& c = GetParam();
    Table.tomarlect = c.readings;
    Table.printonoff = c.printer;
    // Four rows count as filled, so the start goes to row 5 and the finish to row 6.
    Table.contadortabla = 4;
    StartTank(1, 90);  // at 09:03:08
    // 3725 of the 5400 seconds, so the treatment is still running when the switch goes off.
    Tick(3725);        // one hour, two minutes and five seconds on
    Switch(1, 0);      // at 10:05:13

    const TreatmentState& t = State(1);
    EXPECT_EQ(t.HHH, 1);
    EXPECT_EQ(t.MMM, 2);
    EXPECT_EQ(t.SSS, 5);
    if (c.rows) {
        EXPECT_EQ(Table.contadortabla, 6);
        EXPECT_EQ(Cell(1, 5), "Sat Jan  5 09:03:08 2008\n");
        EXPECT_EQ(Cell(2, 5), " Tank 01");
        EXPECT_EQ(Cell(3, 5), " Started");
        EXPECT_EQ(Cell(4, 5), "");
        const char* finish[] = {"Sat Jan  5 10:05:13 2008\n",
                                " Tank 01",
                                " Finish",
                                "",
                                "      Total",
                                " Process",
                                " Time: ",
                                " 1: 2: 5",
                                ""};
        for (int column = 1; column <= 9; ++column)
            EXPECT_EQ(Cell(column, 6), finish[column - 1]) << "column " << column;
    } else {
        EXPECT_EQ(Table.contadortabla, 4);
        EXPECT_EQ(Cell(1, 5), "");
        EXPECT_EQ(Table.HFT[4], 0);
    }
    if (c.prints) {
        ASSERT_EQ(printer.jobs.size(), 2U);
        EXPECT_EQ(printer.jobs[0].texts,
                  (std::vector<std::string>{
                      kHeading, "Sat Jan  5 09:03:08 2008             Tank 01 Started"}));
        EXPECT_EQ(
            printer.jobs[1].texts,
            (std::vector<std::string>{
                kHeading, "Sat Jan  5 10:05:13 2008 Tank 01 Finish Total Process Time:  1: 2: 5"}));
    } else {
        EXPECT_TRUE(printer.jobs.empty());
    }
}

// The printer switch alone has no effect: events are printed only while readings are on too.
INSTANTIATE_TEST_SUITE_P(Switches, StartAndFinishRecords,
                         ::testing::Values(RecordCase{0, 1, false, false},
                                           RecordCase{1, 0, true, false},
                                           RecordCase{1, 1, true, true}));

TEST_F(TreatmentTest, EventLineOfTheLastRowIsStampedInTheRestartedTable) {
    Table.tomarlect = 1;
    Table.printonoff = 1;
    // The start fills row 30, the last one, which sends the counter back to 0; the time stamp then
    // lands in HFT[0].
    Table.contadortabla = 29;
    Tick();
    Switch(1, 1);
    EXPECT_EQ(Table.contadortabla, 0);
    EXPECT_EQ(Table.HFT[0], ui::CurrentTime());
    ASSERT_EQ(printer.jobs.size(), 1U);
    EXPECT_EQ(printer.jobs[0].texts.back(), "Sat Jan  5 09:03:08 2008             Tank 01 Started");
}

TEST_F(TreatmentTest, OffAndOnWithinOneTickRecordsBothAndRaisesNoError) {
    Table.tomarlect = 1;
    StartTank(1, 90);
    // No tick runs between the two, so none finds the tank switched off in mid-treatment and
    // latches the error. The first start took row 1, which puts this finish in row 2 and the
    // second start in row 3.
    Switch(1, 0);
    Switch(1, 1);
    EXPECT_EQ(Cell(3, 2), " Finish");
    EXPECT_EQ(Cell(8, 2), " 0: 0: 0");
    EXPECT_EQ(Cell(3, 3), " Started");
    Tick();
    EXPECT_EQ(Status(1), "RAMP");  // no hold set: the profile starts on the ramp
    EXPECT_EQ(State(1).TCOM4, 0);
    EXPECT_EQ(beeper.count, 0);
    EXPECT_FALSE(ErrorPanelShown());
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T1), " 1  :  30  :   0");
}

// A long switch-on keeps every digit of the hours.
TEST_F(TreatmentTest, ElapsedHoursOfThreeDigitsKeepEveryDigit) {
    Table.tomarlect = 1;
    StartTank(1, 0);
    // 100 hours and 7 seconds, set directly in place of 360007 ticks.
    State(1).SSS = 100 * 3600 + 7;
    Switch(1, 0);
    EXPECT_EQ(Cell(8, 2), "100: 0: 7");
}

}  // namespace
}  // namespace treatment_test
