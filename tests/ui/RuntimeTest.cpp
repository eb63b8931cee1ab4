/*
 * Drives a loaded panel through the ui runtime calls and checks values, attributes, operator
 * input, printing, tables, charts and the event loop. RuntimeTest writes one panel file, loads and
 * displays it before each test, and the tests address its controls by number. Program writes go
 * through the ui functions, operator input through Engine::CommitNumber and Engine::Press. Two
 * plain callbacks log what they receive in a shared vector, which is how a test tells whether, and
 * in what order, callbacks ran.
 */
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/TomlBuilder.h"
#include "ui/Runtime.h"

namespace {

// The callbacks are free functions with no access to the fixture, so their log is shared by the
// tests and emptied in SetUp.
std::vector<std::string> calls;

int Note(int /*panel*/, int control, int event, ui::CallbackData*, int, int) {
    // Control 2 with event 1 is logged as 2/1.
    calls.push_back(std::to_string(control) + "/" + std::to_string(event));
    return 0;
}

int QuitThenNote(int, int control, int event, ui::CallbackData*, int, int) {
    // The quit is requested before the entry is logged, so the entry shows that the callback still
    // ran on after asking.
    ui::QuitUserInterface(0);
    calls.push_back("after quit " + std::to_string(control) + "/" + std::to_string(event));
    return 0;
}

// The tests use the numbers 2 to 7, the range 0 to 999, the table size and the chart's traces and
// history as literals, so a change here must be carried into them.
std::string RuntimePanel() {
    using testing_support::AddControl;
    testing_support::TomlBuilder toml;
    toml.Set("format", 1);
    testing_support::AddPanel(toml, "P", 13, "t", 10, 10);
    AddControl(toml, "P_INT", 2, "numeric", "int")
        .Set("min", 0)
        .Set("max", 999)
        .Set("callback", "Note");
    AddControl(toml, "P_FLOAT", 3, "numeric", "float").Set("callback", "Note");
    AddControl(toml, "P_SWITCH", 4, "switch", "int").Set("callback", "Note");
    AddControl(toml, "P_TABLE", 5, "table", "text").Set("rows", 30).Set("columns", 13);
    AddControl(toml, "P_CHART", 6, "stripchart", "double").Set("traces", 5).Set("history", 3);
    AddControl(toml, "P_QUIT", 7, "button", "none").Set("callback", "QuitThenNote");
    return toml.Text();
}

class RuntimeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        calls.clear();
        // Both names must be known before LoadPanel, which fails on a file that names an
        // unregistered callback.
        ui::Engine::Get().RegisterCallback("Note", Note);
        ui::Engine::Get().RegisterCallback("QuitThenNote", QuitThenNote);
        panel = ui::LoadPanel(0, WriteFile("p.uir", RuntimePanel()), 13);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a bad
        // handle.
        ASSERT_GT(panel, 0);
        // Commits to a hidden panel are refused, so the panel has to be shown first.
        ui::DisplayPanel(panel);
    }
    int panel = 0;
};

TEST_F(RuntimeTest, ReadsOnlyInTheControlsOwnType) {
    float f = 0;
    double d = 0;
    int i = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ui::GetCtrlVal(panel, 2, f), ui::kErrWrongType);
    // Not even the lossless step from float to double is made on reading.
    EXPECT_EQ(ui::GetCtrlVal(panel, 3, d), ui::kErrWrongType);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("P_INT holds int, not float"),
              std::string::npos);
    // Writing is more lenient than reading: a double is accepted here and narrowed to float.
    EXPECT_EQ(ui::SetCtrlVal(panel, 3, 0.1), 0);
    EXPECT_EQ(ui::GetCtrlVal(panel, 3, f), 0);
    EXPECT_EQ(f, 0.1F);  // stored as the float the control holds
    EXPECT_EQ(ui::GetCtrlVal(panel, 99, i), ui::kErrBadControl);
    EXPECT_EQ(ui::GetCtrlVal(42, 2, i), ui::kErrBadPanel);
}

TEST_F(RuntimeTest, WritingAValueOrAttributeRunsNoCallback) {
    ui::SetCtrlVal(panel, 2, 5);
    ui::SetCtrlAttribute(panel, 2, ui::ATTR_DIMMED, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RuntimeTest, OperatorCommitIsCoercedToTheRangeAndRunsTheCallback) {
    ui::Engine& e = ui::Engine::Get();
    // 1234.6 lies above the maximum of 999 and is stored as 999; the commit still counts as done.
    EXPECT_EQ(e.CommitNumber(panel, 2, 1234.6), ui::InputResult::Done);
    int v = 0;
    ui::GetCtrlVal(panel, 2, v);
    EXPECT_EQ(v, 999);
    // A switch holds 0 or 1, so 7 becomes 1.
    EXPECT_EQ(e.CommitNumber(panel, 4, 7), ui::InputResult::Done);
    ui::GetCtrlVal(panel, 4, v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"2/1", "4/1"}));
}

TEST_F(RuntimeTest, NoCommitReachesADimmedControlOrAHiddenPanel) {
    ui::Engine& e = ui::Engine::Get();
    ui::SetCtrlAttribute(panel, 2, ui::ATTR_DIMMED, 1);
    EXPECT_EQ(e.CommitNumber(panel, 2, 1), ui::InputResult::Dimmed);
    ui::HidePanel(panel);
    // Control 3 is not dimmed, so this refusal comes from the hidden panel alone.
    EXPECT_EQ(e.CommitNumber(panel, 3, 1), ui::InputResult::PanelHidden);
    EXPECT_EQ(e.Press(panel, 7), ui::InputResult::PanelHidden);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RuntimeTest, APanelTellsWhetherItIsShown) {
    // Neither of the expected answers, so a call that succeeds without writing is noticed.
    int shown = -1;
    ASSERT_EQ(ui::GetPanelAttribute(panel, ui::ATTR_VISIBLE, shown), 0);
    EXPECT_EQ(shown, 1);
    ui::HidePanel(panel);
    ASSERT_EQ(ui::GetPanelAttribute(panel, ui::ATTR_VISIBLE, shown), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ui::GetPanelAttribute(panel, ui::ATTR_DIMMED, shown), ui::kErrBadAttribute);
    EXPECT_EQ(ui::GetPanelAttribute(42, ui::ATTR_VISIBLE, shown), ui::kErrBadPanel);
}

TEST_F(RuntimeTest, APrintGroupBecomesOneJobAndALonePrintItsOwn) {
    // While attribute 1310 is 0, printed texts are collected; setting it to 1 below sends them as
    // one job.
    ui::SetPrintAttributeEx(1310, 0);
    ui::SetPrintAttributeEx(1300, 1);
    ui::PrintTextBuffer("heading", "");
    // The literal is split because a hex escape takes in every hex digit that follows, and F is
    // one: joined, it would be a single escape too large for a char.
    ui::PrintTextBuffer(
        "line \xB0"
        "F",
        "");
    EXPECT_TRUE(printer.jobs.empty());
    ui::SetPrintAttributeEx(1310, 1);
    ui::PrintTextBuffer("alone", "");
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[0].texts, (std::vector<std::string>{"heading",
                                                               "line \xB0"
                                                               "F"}));
    EXPECT_EQ(printer.jobs[0].attributes.at(1300), 1);
    EXPECT_EQ(printer.jobs[1].texts, (std::vector<std::string>{"alone"}));
    EXPECT_EQ(ui::PrintTextBuffer("to a file", "out.txt"), ui::kErrBadArgument);
}

TEST_F(RuntimeTest, TableCellsAreAddressedByColumnThenRowFromOne) {
    EXPECT_EQ(ui::SetTableCellVal(panel, 5, ui::MakePoint(13, 30), "last"), 0);
    // Each refused point is wrong in one coordinate only: here the column is one past 13, below
    // the row is 0.
    EXPECT_EQ(ui::SetTableCellVal(panel, 5, ui::MakePoint(14, 1), "x"), ui::kErrBadArgument);
    EXPECT_EQ(ui::SetTableCellVal(panel, 5, ui::MakePoint(1, 0), "x"), ui::kErrBadArgument);
    std::string text;
    ui::GetTableCellVal(panel, 5, ui::MakePoint(13, 30), text);
    EXPECT_EQ(text, "last");
}

TEST_F(RuntimeTest, StripChartKeepsABoundedHistory) {
    for (int i = 0; i < 10; ++i) {
        // One value for each of the five traces; only trace 0 changes, so its contents show which
        // points were kept.
        const double v[5] = {double(i), 1, 2, 3, 4};
        ASSERT_EQ(ui::PlotStripChart(panel, 6, v, 5, 0, 0, ui::VAL_DOUBLE), 0);
    }
    const ui::Control& chart = *ui::Engine::Get().FindPanel(panel)->Find(6);
    // Counts sets of five, not single values, and goes on counting after old points are dropped:
    // 10 plotted, 3 kept in each trace, the newest 9.
    EXPECT_EQ(chart.chart.total_points, 10);
    EXPECT_EQ(chart.chart.traces[0].size(), 3u);
    EXPECT_EQ(chart.chart.traces[0].back(), 9.0);
    // Four values do not fill one point on all five traces, so the call is refused.
    const double four[4] = {};
    EXPECT_EQ(ui::PlotStripChart(panel, 6, four, 4, 0, 0, ui::VAL_DOUBLE), ui::kErrBadArgument);
}

// Runs the operator's presses as its event loop.
class PressDriver final : public ui::Driver {
public:
    explicit PressDriver(int panel) : panel_(panel) {}
    void Run() override {
        // The quit flag is looked at between presses, never during one. The limit of three ends
        // the loop even if no quit is seen, and the log would then hold three entries.
        for (int i = 0; i < 3 && !ui::Engine::Get().QuitRequested(); ++i)
            ui::Engine::Get().Press(panel_, 7);
    }

private:
    int panel_;
};

TEST_F(RuntimeTest, TheLoopEndsOnlyAfterTheCallbackThatAskedHasReturned) {
    PressDriver driver(panel);
    ui::Engine::Get().SetDriver(&driver);
    EXPECT_EQ(ui::RunUserInterface(), 0);
    // A single entry: the first press asked to quit and finished, and no second press followed.
    EXPECT_EQ(calls, (std::vector<std::string>{"after quit 7/1"}));
    // The driver is a local object, so the Engine must let go of the pointer before the test
    // returns. The checks above are not fatal, so this line is reached even when they fail.
    ui::Engine::Get().SetDriver(nullptr);
}

TEST(AscTime, IsTheAsctimeTextWithItsNewline) {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ, so the expected texts do not depend on the machine's
    // time zone.
    tzset();
    // The day is padded with a space to two places, the time with zeros: 5 January gives two
    // spaces, 9 o'clock gives 09.
    EXPECT_EQ(ui::AscTime(1199523787), "Sat Jan  5 09:03:07 2008\n");
    EXPECT_EQ(ui::AscTime(1293840000), "Sat Jan  1 00:00:00 2011\n");
    EXPECT_EQ(ui::AscTime(1356912000), "Mon Dec 31 00:00:00 2012\n");
}

}  // namespace
