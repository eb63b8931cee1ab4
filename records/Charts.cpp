/*
 * Adds points to the six tanks' strip charts and stores the state of each chart's switch in the
 * tank's SGraph. The numbered functions and callbacks at the end only pass a tank number from 1 to
 * 6 to two shared functions, which look its controls up in one table.
 */
#include <array>

#include "core/Quelmara.h"
#include "records/Records.h"

using namespace ui;

namespace {

// The panel is a pointer to member, so the handle is read from Panels at each use and the table
// can stay constexpr.
struct ChartControls {
    int PanelHandles::*panel;
    int chart;
    int chartSwitch;
};

// Indexed by tank number less one, so the rows must stay in tank order.
constexpr std::array<ChartControls, kTanks> kCharts = {{
    {&PanelHandles::hGraphPanelT1, GRAPHPANELT1_CHART, GRAPHPANELT1_CHARTSWITCH},
    {&PanelHandles::hGraphPanelT2, GRAPHPANELT2_CHART, GRAPHPANELT2_CHARTSWITCH},
    {&PanelHandles::hGraphPanelT3, GRAPHPANELT3_CHART, GRAPHPANELT3_CHARTSWITCH},
    {&PanelHandles::hGraphPanelT4, GRAPHPANELT4_CHART, GRAPHPANELT4_CHARTSWITCH},
    {&PanelHandles::hGraphPanelT5, GRAPHPANELT5_CHART, GRAPHPANELT5_CHARTSWITCH},
    {&PanelHandles::hGraphPanelT6, GRAPHPANELT6_CHART, GRAPHPANELT6_CHARTSWITCH},
}};

constexpr int kTraces = 5;

// One point on each trace of tank `n`'s chart (n from 1).
void Grafica(int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const ControllerState& controller = Tanks[i].Controller;
    // The order decides which trace gets which value. Tank 3 has i = 2 and reads Sensors[4]; a MAN
    // of 1000 is drawn at 1000 / 50 + 115 = 135.
    const std::array<double, kTraces> values = {
        Sensors[2 * i].TS,
        controller.SPR,
        Config.TMIN,
        Config.TALARMA,
        static_cast<double>(controller.MAN) / 50.0 + 115.0,  // the output on the °F scale
    };
    PlotStripChart(Panels.*kCharts[i].panel, kCharts[i].chart, values.data(), kTraces, 0, 0,
                   VAL_DOUBLE);
}

int SwitchChart(int n, int event) {
    if (event != EVENT_COMMIT) return 0;
    const ChartControls& c = kCharts[static_cast<std::size_t>(n - 1)];
    // Only stored here; Grafica plots without looking at it.
    GetCtrlVal(Panels.*c.panel, c.chartSwitch, Tanks[static_cast<std::size_t>(n - 1)].SGraph);
    return 0;
}

}  // namespace

void GraficaT1() { Grafica(1); }
void GraficaT2() { Grafica(2); }
void GraficaT3() { Grafica(3); }
void GraficaT4() { Grafica(4); }
void GraficaT5() { Grafica(5); }
void GraficaT6() { Grafica(6); }

QM_CALLBACK(Switch_de_Grafica_T1) { return SwitchChart(1, event); }
QM_CALLBACK(Switch_de_Grafica_T2) { return SwitchChart(2, event); }
QM_CALLBACK(Switch_de_Grafica_T3) { return SwitchChart(3, event); }
QM_CALLBACK(Switch_de_Grafica_T4) { return SwitchChart(4, event); }
QM_CALLBACK(Switch_de_Grafica_T5) { return SwitchChart(5, event); }
QM_CALLBACK(Switch_de_Grafica_T6) { return SwitchChart(6, event); }
