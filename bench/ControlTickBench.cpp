// One control tick of six tanks in automatic mode, through the run-time, as
// the control timer runs it.

#include <benchmark/benchmark.h>

#include "app/Startup.h"
#include "control/Control.h"
#include "core/Quelmara.h"
#include "core/TankControls.h"
#include "ui/Engine.h"

namespace {

const int kRaw[kSensors] = {CONFIGPANEL_RAW_S01, CONFIGPANEL_RAW_S02, CONFIGPANEL_RAW_S03,
                            CONFIGPANEL_RAW_S04, CONFIGPANEL_RAW_S05, CONFIGPANEL_RAW_S06,
                            CONFIGPANEL_RAW_S07, CONFIGPANEL_RAW_S08, CONFIGPANEL_RAW_S09,
                            CONFIGPANEL_RAW_S10, CONFIGPANEL_RAW_S11, CONFIGPANEL_RAW_S12};
void ControlTickSixTanksAutomatic(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count, so
    // each call resets the engine, then registers and loads again.
    ui::Engine::Get().Reset();
    RegisterQuelmaraCallbacks();
    if (!LoadQuelmaraPanels(QUELMARA_PANEL_FILE)) {
        state.SkipWithError("panel file not loaded");
        // SkipWithError only marks the run as failed and does not leave the function. The return
        // keeps the code below from using panels that are not loaded.
        return;
    }
    Config.TALARMA = 100.0;
    Config.TMAX = 200.0;
    Config.TMC = 1.0F;
    // The set point of 150 lies in the middle of the 140 to 160 sweep below, so the control error
    // takes both signs during a long run.
    for (std::size_t t = 0; t < kTanks; ++t) {
        Config.Tank[t] = TankConfig{.MCREF = 0.5F, .Kc = 2.0F, .Td = 10.0F, .Ti = 0.01F};
        Tanks[t].Treatment.Micro = 1;
        Tanks[t].Controller.Control = 1;
        ui::SetCtrlVal(Panels.hMainPanel, kTankControls[t].SetPoint, 150.0);
    }
    double pv = 140.0;
    // A sweep from 140 in steps of 0.01 takes about 2000 ticks, then starts over. The twelve
    // writes to the raw readings are inside the timed loop and count in the figure.
    for (auto _ : state) {
        // The plant moves between ticks, so each tick computes afresh.
        pv = pv >= 160.0 ? 140.0 : pv + 0.01;
        for (int control : kRaw) ui::SetCtrlVal(Panels.hConfigPanel, control, pv);
        Tiempo_del_Control(Panels.hMainPanel, MAINPANEL_TMCTIMER_A, ui::EVENT_TIMER_TICK, nullptr,
                           0, 0);
        benchmark::DoNotOptimize(Tanks[0].Controller.MAN);
    }
    ui::Engine::Get().Reset();
}

}  // namespace

BENCHMARK(ControlTickSixTanksAutomatic)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
