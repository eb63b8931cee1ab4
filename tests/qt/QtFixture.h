#pragma once

// A run-time on a virtual clock with the real Qt front end and driver, for
// tests that drive the real widgets under the offscreen platform. Every test
// has a watchdog: a test that hangs fails instead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/TomlBuilder.h"
#include "ui/Engine.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/PanelWindow.h"
#include "ui/qt/QtDriver.h"

namespace qt_testing {

struct Call {
    int panel, control, event;
};
inline std::vector<Call> calls;

inline int Record(int panel, int control, int event, ui::CallbackData*, int, int) {
    calls.push_back({panel, control, event});
    return 0;
}

inline constexpr unsigned kWatchdogSeconds = 30;

// Fills the first `rows` rows of a sample table: a time a minute apart, then twelve readings.
inline void FillTableRows(int panel, int table, int rows) {
    for (int r = 1; r <= rows; ++r) {
        ui::SetTableCellVal(panel, table, ui::MakePoint(1, r),
                            ui::AscTime(testing_support::kStart + r * 60));
        for (int c = 2; c <= 13; ++c)
            ui::SetTableCellVal(panel, table, ui::MakePoint(c, r), "   152.3");
    }
}

class QtFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        alarm(kWatchdogSeconds);
        EngineFixture::SetUp();
        calls.clear();
        ui::Engine& e = ui::Engine::Get();
        e.RegisterCallback("Record", Record);
        front = std::make_unique<ui::qt::FrontEnd>();
        driver = std::make_unique<ui::qt::QtDriver>(e);
        e.SetDriver(driver.get());
    }

    void TearDown() override {
        front.reset();
        ui::Engine::Get().SetDriver(nullptr);
        driver.reset();
        EngineFixture::TearDown();
        alarm(0);
    }

    // Loads the panel of `text` (resource 1) and returns its handle.
    int LoadText(const std::string& text) {
        const int handle = ui::LoadPanel(0, WriteFile("panel.uir", text), 1);
        EXPECT_GT(handle, 0);
        return handle;
    }

    template <class W>
    W* Widget(int panel, int control) {
        auto* w = dynamic_cast<W*>(front->Find(panel, control));
        EXPECT_NE(w, nullptr) << "no widget of that kind for control " << control;
        return w;
    }

    ui::qt::PanelWindow* Window(int panel) { return front->Window(panel); }

    // Shows the panel and makes its window the active one, as an operator sees it.
    void ShowActive(int panel) {
        ui::DisplayPanel(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(panel)));
        QApplication::setActiveWindow(Window(panel));
    }

    std::unique_ptr<ui::qt::FrontEnd> front;
    std::unique_ptr<ui::qt::QtDriver> driver;
};

// The panel "P" (600 x 600) that the controls added next belong to.
inline testing_support::TomlBuilder& AddTestPanel(testing_support::TomlBuilder& toml,
                                                  int resource = 1) {
    toml.Top().Set("format", 1);
    return testing_support::AddPanel(toml, "P", resource, "Test panel", 600, 600);
}

// A control on it, large enough for its widget to show whole.
inline testing_support::TomlBuilder& AddTestControl(testing_support::TomlBuilder& toml,
                                                    std::string_view constant, int number,
                                                    std::string_view kind, std::string_view type,
                                                    int x = 10, int y = 10, int w = 200,
                                                    int h = 28) {
    return testing_support::AddControl(toml, constant, number, kind, type, x, y, w, h);
}

}  // namespace qt_testing
