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

inline std::string Control(const std::string& constant, int number, const std::string& kind,
                           const std::string& type, const std::string& extra) {
    return "[[panel.control]]\nconstant = \"" + constant +
           "\"\nnumber = " + std::to_string(number) + "\nkind = \"" + kind + "\"\ntype = \"" +
           type + "\"\nx = 0\ny = 0\nwidth = 10\nheight = 10\n" + extra + "\n";
}

// The panel file's text; without the status line when `withStatusLine` is false.
inline std::string LinkPanelFile(bool withStatusLine) {
    std::string t =
        "format = 1\n\n[[panel]]\nconstant = \"MAINPANEL\"\nresource = 1\n"
        "title = \"Main\"\nwidth = 400\nheight = 300\n\n";
    t += Control("MAINPANEL_TICK", 1, "timer", "none",
                 "interval = 1.0\nenabled = true\ncallback = \"PlantTestTick\"");
    for (int n = 1; n <= 6; ++n)
        t += Control("MAINPANEL_OUTPUT_T" + std::to_string(n), 10 + n, "numeric", "float",
                     "value = 0.0\nmin = 0.0\nmax = 100.0");
    if (withStatusLine) t += Control("MAINPANEL_LINKSTATUS", 40, "text", "text", "value = \"\"");
    t += "[[panel]]\nconstant = \"CONFIGPANEL\"\nresource = 2\ntitle = \"Config\"\n"
         "width = 400\nheight = 300\n\n";
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "CONFIGPANEL_RAW_S%02d", n);
        t += Control(name, 100 + n, "numeric", "double",
                     "value = -1.0\nmin = -100.0\nmax = 1000.0");  // as the program's
    }
    return t;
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
