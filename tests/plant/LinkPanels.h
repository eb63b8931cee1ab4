#pragma once

// A small panel file with the link's controls (the twelve raw readings, the six
// outputs, the status line) and a 1-second timer whose ticks are logged.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TomlBuilder.h"
#include "ui/Engine.h"

namespace plant_test {

inline constexpr int kMainResource = 1;
inline constexpr int kConfigResource = 2;

// Steady times of the ticks of the panel's timer; written on the loop's thread.
class TickLog {
public:
    static TickLog& Get() {
        static TickLog log;
        return log;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        ticks_.clear();
    }
    void Add() {
        std::lock_guard lock(mutex_);
        ticks_.push_back(std::chrono::steady_clock::now());
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return ticks_.size();
    }
    std::chrono::duration<double> LongestGap() {
        std::lock_guard lock(mutex_);
        std::chrono::duration<double> longest{0};
        for (std::size_t i = 1; i < ticks_.size(); ++i)
            longest = std::max<std::chrono::duration<double>>(longest, ticks_[i] - ticks_[i - 1]);
        return longest;
    }

private:
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> ticks_;
};

inline int LogTick(int, int, int event, ui::CallbackData*, int, int) {
    if (event == ui::EVENT_TIMER_TICK) TickLog::Get().Add();
    return 0;
}

// The panel file's text; without the status line when `withStatusLine` is false.
inline std::string LinkPanelFile(bool withStatusLine) {
    using testing_support::AddControl;
    testing_support::TomlBuilder toml;
    toml.Set("format", 1);
    testing_support::AddPanel(toml, "MAINPANEL", 1, "Main", 400, 300);
    AddControl(toml, "MAINPANEL_TICK", 1, "timer", "none", 0, 0, 10, 10)
        .Set("interval", 1.0)
        .Set("enabled", true)
        .Set("callback", "PlantTestTick");
    for (int n = 1; n <= 6; ++n)
        AddControl(toml, "MAINPANEL_OUTPUT_T" + std::to_string(n), 10 + n, "numeric", "float", 0, 0,
                   10, 10)
            .Set("value", 0.0)
            .Set("min", 0.0)
            .Set("max", 100.0);
    if (withStatusLine)
        AddControl(toml, "MAINPANEL_LINKSTATUS", 40, "text", "text", 0, 0, 10, 10).Set("value", "");
    testing_support::AddPanel(toml, "CONFIGPANEL", 2, "Config", 400, 300);
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "CONFIGPANEL_RAW_S%02d", n);
        AddControl(toml, name, 100 + n, "numeric", "double", 0, 0, 10, 10)
            .Set("value", -1.0)
            .Set("min", -100.0)
            .Set("max", 1000.0);  // as the program's
    }
    return toml.Text();
}

// Loads both panels from a file written at `path`; the handles are 1 and 2.
inline void LoadLinkPanels(const std::string& path, bool withStatusLine = true) {
    std::ofstream(path, std::ios::binary) << LinkPanelFile(withStatusLine);
    ui::Engine& e = ui::Engine::Get();
    e.RegisterCallback("PlantTestTick", &LogTick);
    ASSERT_EQ(ui::LoadPanel(0, path, kMainResource), 1);
    ASSERT_EQ(ui::LoadPanel(0, path, kConfigResource), 2);
}

// Reads on the loop's thread (or with no loop running).
inline double Raw(int sensor) {
    ui::Panel* p = ui::Engine::Get().FindPanelByConstant("CONFIGPANEL");
    char name[32];
    std::snprintf(name, sizeof name, "CONFIGPANEL_RAW_S%02d", sensor);
    double value = 0.0;
    ui::GetCtrlVal(p->handle, p->FindByConstant(name)->def->number, value);
    return value;
}

inline std::string StatusLine() {
    ui::Panel* p = ui::Engine::Get().FindPanelByConstant("MAINPANEL");
    std::string text;
    ui::GetCtrlVal(p->handle, p->FindByConstant("MAINPANEL_LINKSTATUS")->def->number, text);
    return text;
}

// Whether the status line stands out.
inline bool StatusAlert() {
    ui::Panel* p = ui::Engine::Get().FindPanelByConstant("MAINPANEL");
    int alert = 0;
    ui::GetCtrlAttribute(p->handle, p->FindByConstant("MAINPANEL_LINKSTATUS")->def->number,
                         ui::ATTR_ALERT, alert);
    return alert == 1;
}

inline void SetOutput(int tank, double percent) {
    ui::Panel* p = ui::Engine::Get().FindPanelByConstant("MAINPANEL");
    const std::string name = "MAINPANEL_OUTPUT_T" + std::to_string(tank);
    ui::SetCtrlVal(p->handle, p->FindByConstant(name)->def->number, percent);
}

}  // namespace plant_test
