/*
 * Checks the tank charts through one table, kCharts, which ties each tank's plot function to its
 * panel, its switch and that switch's callback. The tests fill Sensors, Tanks and Config, call a
 * plot function and read the newest value of each trace back through ChartOf and LastPoint. Other
 * cases follow the chart switch into SGraph, or vary MAN to pin the scale of the fifth trace.
 */
#include <array>

#include "tests/records/RecordsFixture.h"

namespace records_test {
namespace {

// Keeps a pointer to a member of PanelHandles instead of a handle, so the constant table does not
// depend on the panels being loaded; the handle is read from Panels at each use.
struct Chart {
    void (*plot)();
    int PanelHandles::*panel;
    int chartSwitch;
    ui::Callback switchCallback;
};

const std::array<Chart, kTanks> kCharts = {{
    {GraficaT1, &PanelHandles::hGraphPanelT1, GRAPHPANELT1_CHARTSWITCH, Switch_de_Grafica_T1},
    {GraficaT2, &PanelHandles::hGraphPanelT2, GRAPHPANELT2_CHARTSWITCH, Switch_de_Grafica_T2},
    {GraficaT3, &PanelHandles::hGraphPanelT3, GRAPHPANELT3_CHARTSWITCH, Switch_de_Grafica_T3},
    {GraficaT4, &PanelHandles::hGraphPanelT4, GRAPHPANELT4_CHARTSWITCH, Switch_de_Grafica_T4},
    {GraficaT5, &PanelHandles::hGraphPanelT5, GRAPHPANELT5_CHARTSWITCH, Switch_de_Grafica_T5},
    {GraficaT6, &PanelHandles::hGraphPanelT6, GRAPHPANELT6_CHARTSWITCH, Switch_de_Grafica_T6},
}};

// Tank numbers start at 1 and the table at 0, hence n - 1. The strip chart is looked up as control
// number 3 on whichever tank's panel is chosen.
const ui::StripChartState& ChartOf(int n) {
    return RecordsFixture::ControlOf(Panels.*kCharts[static_cast<std::size_t>(n - 1)].panel, 3)
        .chart;
}

// An empty trace gives -1, so the result keeps one entry per trace and a missing value shows up at
// its own position.
std::vector<double> LastPoint(int n) {
    std::vector<double> point;
    for (const auto& trace : ChartOf(n).traces) point.push_back(trace.empty() ? -1 : trace.back());
    return point;
}

class ChartTest : public RecordsFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ChartTest, PlotsOnePointOfTheTanksDataOnItsOwnChartOnly) {
    const int n = GetParam();
    for (std::size_t k = 0; k < kSensors; ++k) Sensors[k].TS = 10.0 * static_cast<double>(k + 1);
    for (std::size_t i = 0; i < kTanks; ++i) {
        Tanks[i].Controller.SPR = 100.0 + static_cast<double>(i);
        Tanks[i].Controller.MAN = 50.0F;
    }
    Config.TMIN = 60.0;
    Config.TALARMA = 70.0;

    kCharts[static_cast<std::size_t>(n - 1)].plot();  // its chart window is hidden

    for (int other = 1; other <= kTanks; ++other)
        EXPECT_EQ(ChartOf(other).total_points, other == n ? 1 : 0) << "tank " << other;
    // For tank 3 the point is 50, 102, 60, 70, 116: Sensors[4] holds 10 * 5, SPR is 100 + 2, then
    // come TMIN and TALARMA, and MAN 50 is drawn at 116.
    const std::vector<double> expected = {10.0 * (2 * n - 1), 99.0 + n, 60.0, 70.0, 116.0};
    EXPECT_EQ(LastPoint(n), expected);
}

TEST_P(ChartTest, SwitchCopiesItsValueAndCountsOnlyCommits) {
    const int n = GetParam();
    const Chart& chart = kCharts[static_cast<std::size_t>(n - 1)];
    const int panel = Panels.*chart.panel;
    ui::DisplayPanel(panel);
    auto& engine = ui::Engine::Get();
    ASSERT_EQ(engine.CommitNumber(panel, chart.chartSwitch, 1), ui::InputResult::Done);
    EXPECT_EQ(Tanks[static_cast<std::size_t>(n - 1)].SGraph, 1);
    ASSERT_EQ(engine.CommitNumber(panel, chart.chartSwitch, 0), ui::InputResult::Done);
    EXPECT_EQ(Tanks[static_cast<std::size_t>(n - 1)].SGraph, 0);
    // Setting the value this way leaves SGraph at 0, so the control and SGraph now differ; a
    // callback that copied on event 2 would turn SGraph to 1.
    ui::SetCtrlVal(panel, chart.chartSwitch, 1);
    chart.switchCallback(panel, chart.chartSwitch, 2, nullptr, 0, 0);
    EXPECT_EQ(Tanks[static_cast<std::size_t>(n - 1)].SGraph, 0);
}

// Range leaves out its end value, so kTanks + 1 is needed to reach the last tank.
INSTANTIATE_TEST_SUITE_P(Tanks, ChartTest, ::testing::Range(1, kTanks + 1));

struct OutputCase {
    float man;
    double plotted;
};

class OutputTraceTest : public RecordsFixture, public ::testing::WithParamInterface<OutputCase> {};

// The cases fit 115 + MAN / 50: 12.5 gives 115.25, and the out-of-range values -50 and 250 give
// 114 and 120 because nothing limits them to 115..117.
TEST_P(OutputTraceTest, OutputMapsOntoTheTemperatureScaleUnclamped) {
    Tanks[1].Controller.MAN = GetParam().man;
    GraficaT2();
    EXPECT_DOUBLE_EQ(LastPoint(2).at(4), GetParam().plotted);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputTraceTest,
                         ::testing::Values(OutputCase{0.0F, 115.0}, OutputCase{50.0F, 116.0},
                                           OutputCase{100.0F, 117.0}, OutputCase{-50.0F, 114.0},
                                           OutputCase{250.0F, 120.0}, OutputCase{12.5F, 115.25}));

}  // namespace
}  // namespace records_test
