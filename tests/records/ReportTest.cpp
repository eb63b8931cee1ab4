/*
 * Checks the text that reaches the printer, line by line, as kept in printer.jobs.
 * ImprimirenImpresora builds a report from the sensor values and the tanks' STATUS words, and
 * ImprimeEvento prints the lines it is given under the same heading. The printer switch combines
 * table and printer: its notice goes into the next table row and is then printed. Reports and
 * notices also stamp Table.HFT at the current row count, so the tests set contadortabla and the
 * clock first.
 */
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/records/RecordsFixture.h"

namespace records_test {
namespace {

using ReportTest = RecordsFixture;
using Texts = std::vector<std::string>;

constexpr const char* kTitles =
    "   Tank #1        Tank #2        Tank #3        Tank #4        Tank #5        Tank #6";

// A blank, the degree sign in Windows-1252 and F.
const std::string kUnit = std::string(" \xB0") + "F";

std::string Blanks(std::size_t blanks) { return std::string(blanks, ' '); }

// Clears the whole array first, so a shorter word leaves no letters of an earlier one and ends in
// a zero. A word as long as the array or longer is cut to its size and gets no terminator, which
// one of the status cases relies on.
void SetStatus(int tank, const char* word) {
    TankStatus& status = Tanks[static_cast<std::size_t>(tank - 1)].Treatment.STATUS;
    status.fill('\0');
    std::memcpy(status.data(), word, std::min(std::strlen(word), status.size()));
}

TEST_F(ReportTest, ReportIsOneJobOfSixLinesStampedWhenPrinted) {
    const std::array<double, 6> odd = {72.5, 180.0, 5.0, -3.2, 212.0, 100.0};
    // Steps by two to fill S01, S03 and so on up to S11, the sensors of the fourth line. The even
    // ones stay at 0.0 and make up the fifth.
    for (std::size_t i = 0; i < odd.size(); ++i) Sensors[2 * i].TS = odd[i];
    for (int n = 1; n <= kTanks; ++n) SetStatus(n, "IDLE");
    Table.contadortabla = 3;
    SetTime(kStart + 20);

    ImprimirenImpresora();

    ASSERT_EQ(printer.jobs.size(), 1u);
    const std::string line4 = "S01 72.5" + kUnit + "   S03 180.0" + kUnit + "   S05 5.0" + kUnit +
                              "   S07 -3.2" + kUnit + "   S09 212.0" + kUnit + "   S11 100.0" +
                              kUnit;
    const std::string line5 = "S02 0.0" + kUnit + "   S04 0.0" + kUnit + "   S06 0.0" + kUnit +
                              "   S08 0.0" + kUnit + "   S10 0.0" + kUnit + "   S12 0.0" + kUnit;
    const std::string line6 = "    IDLE" + Blanks(11) + "IDLE" + Blanks(10) + "IDLE" + Blanks(11) +
                              "IDLE" + Blanks(10) + "IDLE" + Blanks(10) + "IDLE";
    // The labels, units and gaps take 57 characters and the six readings 26, such as 4 for 72.5
    // and 5 for 180.0, which makes 83.
    EXPECT_EQ(line4.size(), 83u);
    EXPECT_EQ(line6.size(), 80u);
    EXPECT_EQ(printer.jobs[0].texts,
              (Texts{kHeading, "Sat Jan  5 09:03:27 2008\n", kTitles, line4, line5, line6}));
    // The report stamps the entry at the current row count, 3, and leaves the count alone, as
    // printing adds no row.
    EXPECT_EQ(Table.HFT[3], kStart + 20);
    EXPECT_EQ(Table.contadortabla, 3);
    const std::map<int, int> attributes = {{1300, 1}, {1301, -1}, {1310, 1}, {1322, 10}};
    EXPECT_EQ(printer.jobs[0].attributes, attributes);
}

// One STATUS word per tank in tank order, and the sixth text of the job that they should give.
struct StatusCase {
    std::array<const char*, kTanks> words;
    std::string line;
};

class StatusLineTest : public RecordsFixture, public ::testing::WithParamInterface<StatusCase> {};

// The runs of blanks keep their length whatever the words are, so a longer word moves all that
// follows it to the right instead of using up the gap.
TEST_P(StatusLineTest, WordsAreCopiedBetweenFixedRunsOfBlanks) {
    for (int n = 1; n <= kTanks; ++n)
        SetStatus(n, GetParam().words[static_cast<std::size_t>(n - 1)]);
    ImprimirenImpresora();
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts.at(5), GetParam().line);
}

// The runs are 4, 11, 10, 11, 10 and 10 blanks, 56 in all, which is the whole line when every word
// is empty. In the last case SetStatus keeps the six letters that fit, ABCDEF, and the other 52
// blanks follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineTest,
    ::testing::Values(
        // Before the treatment timer has run.
        StatusCase{{"", "", "", "", "", ""}, Blanks(56)},
        StatusCase{{"SP1", "RAMP", "ERROR", "ENDED", "SP2", "IDLE"},
                   "    SP1" + Blanks(11) + "RAMP" + Blanks(10) + "ERROR" + Blanks(11) + "ENDED" +
                       Blanks(10) + "SP2" + Blanks(10) + "IDLE"},
        // A word that fills its array without a terminator is read to the array's end only.
        StatusCase{{"ABCDEFGH", "", "", "", "", ""}, "    ABCDEF" + Blanks(52)}));

// Values for the odd-numbered sensors S01 to S11, and the fourth text of the job that they should
// give.
struct SensorLineCase {
    std::array<double, 6> odd;
    std::string line;
};

class SensorLineTest : public RecordsFixture,
                       public ::testing::WithParamInterface<SensorLineCase> {};

TEST_P(SensorLineTest, LineHoldsEveryValueWhole) {
    for (std::size_t i = 0; i < 6; ++i) Sensors[2 * i].TS = GetParam().odd[i];
    ImprimirenImpresora();
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts.at(3), GetParam().line);
}

// The text around the readings takes 57 characters, so the 32 characters of the first case's
// readings make 89. The value 1e30 is written out with all its digits, which are those of the
// nearest double, and the readings after it must still follow complete.
INSTANTIATE_TEST_SUITE_P(Cases, SensorLineTest,
                         ::testing::Values(
                             // 89 characters: two readings of six characters and four of five.
                             SensorLineCase{{1000.0, 100.0, 1000.0, 100.0, 100.0, 100.0},
                                            "S01 1000.0" + kUnit + "   S03 100.0" + kUnit +
                                                "   S05 1000.0" + kUnit + "   S07 100.0" + kUnit +
                                                "   S09 100.0" + kUnit + "   S11 100.0" + kUnit},
                             // 93 characters: three of six characters, printed whole all the same.
                             SensorLineCase{{1000.0, -100.0, 1000.0, -100.0, 1000.0, -100.0},
                                            "S01 1000.0" + kUnit + "   S03 -100.0" + kUnit +
                                                "   S05 1000.0" + kUnit + "   S07 -100.0" + kUnit +
                                                "   S09 1000.0" + kUnit + "   S11 -100.0" + kUnit},
                             SensorLineCase{{1e30, 0, 0, 0, 0, 0},
                                            "S01 1000000000000000019884624838656.0" + kUnit +
                                                "   S03 0.0" + kUnit + "   S05 0.0" + kUnit +
                                                "   S07 0.0" + kUnit + "   S09 0.0" + kUnit +
                                                "   S11 0.0" + kUnit}));

// Printer attributes carry over from job to job. The first event print has no entry for 1301
// because no report has run yet; the report sets it to -1, and the last event print still shows
// that value without setting it. The order of the three calls is what the test is about.
TEST_F(ReportTest, EventPrintIsHeadingAndLinesAndLeaves1301AsTheReportLeftIt) {
    ImprimeEvento({"Sat Jan  5 09:03:07 2008\n", "Tank 01 Started"});
    ImprimirenImpresora();
    ImprimeEvento({"one line"});

    ASSERT_EQ(printer.jobs.size(), 3u);
    EXPECT_EQ(printer.jobs[0].texts,
              (Texts{kHeading, "Sat Jan  5 09:03:07 2008\n", "Tank 01 Started"}));
    const std::map<int, int> first = {{1300, 1}, {1310, 1}, {1322, 10}};
    EXPECT_EQ(printer.jobs[0].attributes, first);
    EXPECT_EQ(printer.jobs[2].texts, (Texts{kHeading, "one line"}));
    EXPECT_EQ(printer.jobs[2].attributes.at(1301), -1);
}

// The printer switch, committed on and off.
struct NoticeCase {
    int value;
    const char* notice;
};

class PrinterSwitchTest : public RecordsFixture,
                          public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(PrinterSwitchTest, SetsPrintingLampsNoticeRowAndPrintsTheNotice) {
    const NoticeCase& c = GetParam();
    const std::array<int, kTanks> lamps = {MAINPANEL_PRINTLED_T1, MAINPANEL_PRINTLED_T2,
                                           MAINPANEL_PRINTLED_T3, MAINPANEL_PRINTLED_T4,
                                           MAINPANEL_PRINTLED_T5, MAINPANEL_PRINTLED_T6};
    // Starts the printing state and the lamps at the opposite of the committed value, so each of
    // them has to change for the test to pass.
    Table.printonoff = 1 - c.value;
    for (int lamp : lamps) ui::SetCtrlVal(Panels.hMainPanel, lamp, 1 - c.value);
    Table.contadortabla = 5;
    SetTime(kStart + 3);

    Commit(MAINPANEL_PRINTSWITCH, c.value);  // readings are off: the notice does not care

    EXPECT_EQ(Table.printonoff, c.value);
    for (int lamp : lamps) EXPECT_EQ(MainValue(lamp), c.value) << "lamp " << lamp;
    EXPECT_EQ(Cell(1, 6), "Sat Jan  5 09:03:10 2008\n");
    EXPECT_EQ(Cell(2, 6), c.notice);
    // A notice fills only the time and the column after it; the other sensor columns stay as they
    // were.
    EXPECT_EQ(Cell(3, 6), "");
    EXPECT_EQ(Table.contadortabla, 6);
    // The row was written at count 5, as row 6, and the count moved on before printing, so the
    // print stamps entry 6.
    EXPECT_EQ(Table.HFT[6], kStart + 3);
    // Switching off gives a job as well: the notice is printed whichever way the switch goes.
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts, (Texts{kHeading, "Sat Jan  5 09:03:10 2008\n", c.notice}));
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, PrinterSwitchTest,
                         ::testing::Values(NoticeCase{1, "Printer On"},
                                           NoticeCase{0, "Printer Off"}));

// The notice takes row 30, so the table is saved and the count returns to 0 before printing. That
// is why the print stamps HFT[0]. The printed text is still the notice, although its row has been
// blanked by then.
TEST_F(ReportTest, NoticeThatFillsRowThirtyIsSavedBeforeItIsPrinted) {
    Table.contadortabla = 29;

    Commit(MAINPANEL_PRINTSWITCH, 1);

    ASSERT_EQ(images.saved.size(), 1u);
    EXPECT_EQ(images.saved[0].Cell(2, 30), "Printer On");
    EXPECT_TRUE(TableBlank());
    EXPECT_EQ(Table.contadortabla, 0);
    EXPECT_EQ(Table.HFT[0], kStart);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].texts, (Texts{kHeading, Now(), "Printer On"}));
}

}  // namespace
}  // namespace records_test
