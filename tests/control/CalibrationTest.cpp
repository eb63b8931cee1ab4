// Sensor calibration: the offset into its control, the corrected value, and
// the three rows it adds to the sample table.

#include "control/PanelControls.h"
#include "tests/control/ControlFixture.h"

namespace control_test {
namespace {

using control::kSensorControls;

class Calibration : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // As after a good calibration code: the window open, the inputs unlocked.
        ui::DisplayPanel(Panels.hConfigPanel);
        for (const auto& k : kSensorControls)
            ui::SetCtrlAttribute(Panels.hConfigPanel, k.Reference, ui::ATTR_DIMMED, 0);
    }
    // The operator types the true temperature of sensor `s` (0 is S01).
    static void Calibrate(std::size_t s, double reference) {
        ASSERT_EQ(Commit(Panels.hConfigPanel, kSensorControls[s].Reference, reference),
                  ui::InputResult::Done);
    }
    static double Offset(std::size_t s) {
        return Double(Panels.hConfigPanel, kSensorControls[s].Offset);
    }
    static double Shown(std::size_t s) {
        return Double(Panels.hMainPanel, kSensorControls[s].Display);
    }
};

TEST_F(Calibration, OffsetMakesTheSensorReadTheReference) {
    for (std::size_t s = 0; s < kSensors; ++s)
        Raw(kSensorControls[s].Raw, 150.0 + static_cast<double>(s));
    Tick();
    Calibrate(4, 150.0);  // S05 reads 154
    EXPECT_EQ(Sensors[4].TRS, 150.0);
    EXPECT_EQ(Sensors[4].ERS, 4.0);
    EXPECT_EQ(Offset(4), 4.0);
    EXPECT_EQ(Sensors[4].TS, 150.0);
    EXPECT_EQ(Shown(4), 150.0);
    for (std::size_t s = 0; s < kSensors; ++s) {
        if (s == 4) continue;
        EXPECT_EQ(Sensors[s].ERS, 0.0) << s;
        EXPECT_EQ(Offset(s), 0.0) << s;
        EXPECT_EQ(Sensors[s].TS, 150.0 + static_cast<double>(s)) << s;
    }

    // From the next tick on the offset governs the corrected value.
    Raw(kSensorControls[4].Raw, 156.0);
    Tick();
    EXPECT_EQ(Sensors[4].TS, 152.0);
    EXPECT_EQ(Shown(4), 152.0);
}

TEST_F(Calibration, OffsetsDoNotAddUp) {
    Raw(CONFIGPANEL_RAW_S12, 100.0);
    Tick();
    Calibrate(11, 98.0);
    Raw(CONFIGPANEL_RAW_S12, 101.0);
    Tick();
    ASSERT_EQ(Sensors[11].TS, 99.0);
    Calibrate(11, 100.0);  // against the last raw reading, 101
    EXPECT_EQ(Sensors[11].ERS, 1.0);
    EXPECT_EQ(Offset(11), 1.0);
    EXPECT_EQ(Shown(11), 100.0);
}

TEST_F(Calibration, BeforeTheFirstTickTheRawReadingIsZero) {
    Calibrate(0, 70.0);
    EXPECT_EQ(Sensors[0].ERS, -70.0);
    EXPECT_EQ(Shown(0), 70.0);
    Raw(CONFIGPANEL_RAW_S01, 10.0);
    Tick();
    EXPECT_EQ(Sensors[0].TS, 80.0);
}

TEST_F(Calibration, OtherEventsDoNothing) {
    Raw(CONFIGPANEL_RAW_S01, 10.0);
    Tick();
    EXPECT_EQ(Temp_Real_S1(Panels.hConfigPanel, CONFIGPANEL_REALTEMP_S01, ui::EVENT_TIMER_TICK,
                           nullptr, 0, 0),
              0);
    EXPECT_EQ(Sensors[0].ERS, 0.0);
    EXPECT_EQ(Offset(0), 0.0);
    EXPECT_EQ(Table.contadortabla, 0);
    EXPECT_EQ(Cell(1, 1), "");
}

// The three rows and where they land, from the row index before the commit.
struct RowsCase {
    int before;
    int labelRow;  // 0: saved and cleared with the table
    int after;     // contadortabla at the end
};

class CalibrationRows : public Calibration, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(CalibrationRows, AddsARowBeforeTheLabelAndOneAfter) {
    const RowsCase& c = GetParam();
    for (std::size_t s = 0; s < kSensors; ++s)
        Raw(kSensorControls[s].Raw, 120.0 + static_cast<double>(s));
    Tick();
    Table.contadortabla = c.before;
    Calibrate(2, 100.0);  // S03, column 4
    EXPECT_EQ(Table.contadortabla, c.after);
    for (int row = 1; row <= kTableRows; ++row)
        EXPECT_EQ(Cell(1, row) == "Calibration of RTD S03", row == c.labelRow) << "row " << row;
    if (c.labelRow == 0) return;
    for (int column = 2; column <= kTableColumns; ++column)
        EXPECT_EQ(Cell(column, c.labelRow).find_first_not_of(' '), std::string::npos)
            << "column " << column;
    // The rows before and after differ only in the calibrated sensor's column.
    if (c.labelRow > 1 && c.labelRow < kTableRows) {
        for (int column = 2; column <= kTableColumns; ++column) {
            const bool same = Cell(column, c.labelRow - 1) == Cell(column, c.labelRow + 1);
            EXPECT_EQ(same, column != 4) << "column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Placement, CalibrationRows,
                         ::testing::Values(RowsCase{0, 2, 3}, RowsCase{26, 28, 29},
                                           RowsCase{27, 0, 0}, RowsCase{28, 0, 1},
                                           RowsCase{29, 1, 2}));

TEST_F(Calibration, PrintsReportEventLineAndReportWithThePrinterOn) {
    Table.printonoff = 1;
    Tick();
    Calibrate(6, 50.0);
    ASSERT_EQ(printer.jobs.size(), 3u);
    const std::vector<std::string>& event = printer.jobs[1].texts;
    std::string all;
    for (const std::string& t : event) all += t;
    EXPECT_NE(all.find("******* Name of the Packer *******"), std::string::npos) << all;
    EXPECT_NE(all.find("Calibration of RTD S07"), std::string::npos) << all;
}

TEST_F(Calibration, PrintsNothingWithThePrinterOff) {
    Table.printonoff = 2;  // only 1 is on
    Tick();
    Calibrate(6, 50.0);
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_EQ(Table.contadortabla, 3);
}

}  // namespace
}  // namespace control_test
