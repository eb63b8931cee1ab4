#pragma once

// The program's main, table and chart panels on a virtual clock, with the
// process data at its start values and an image writer that keeps what it
// was given.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Quelmara.h"
#include "records/Records.h"
#include "tests/support/ProgramFixture.h"
#include "ui/Engine.h"

namespace records_test {

// Keeps the path and the cells of every table image, and writes a stand-in file.
class RecordingImages final : public ui::ImageService {
public:
    struct Saved {
        std::string path;
        std::vector<std::string> cells;  // row-major, 30 x 13
        bool withLabel = false;

        const std::string& Cell(int column, int row) const {
            return cells[static_cast<std::size_t>((row - 1) * kTableColumns + column - 1)];
        }
    };

    ui::Result<void> WriteControlImage(const ui::Panel& /*panel*/, const ui::Control& control,
                                       bool withLabel, const std::string& path) override {
        saved.push_back({path, control.cells, withLabel});
        if (fail) return ui::Error{"the image could not be written"};
        std::ofstream(path, std::ios::binary) << "BM";
        return {};
    }

    std::vector<Saved> saved;
    bool fail = false;
};

using testing_support::kStart;
// The first minute boundary after the start: 09:04:00.
inline constexpr std::time_t kFirstBoundary = kStart + 53;

class RecordsFixture : public testing_support::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ui::Engine::Get().SetImages(&images);
    }

public:
    static ui::Control& ControlOf(int panel, int number) {
        ui::Control* c = ui::Engine::Get().FindPanel(panel)->Find(number);
        EXPECT_NE(c, nullptr) << "control " << number;
        return *c;
    }
    static int MainValue(int control) { return ControlOf(Panels.hMainPanel, control).int_value; }
    static bool MainDimmed(int control) { return ControlOf(Panels.hMainPanel, control).dimmed; }
    static const std::string& Cell(int column, int row) {
        return ControlOf(Panels.hTablePanel, TABLEPANEL_TABLE).Cell(column, row);
    }

    // The operator commits `value` into a main-panel control, undimmed first so
    // that a test reaches the printer switch without turning readings on.
    static void Commit(int control, double value) {
        ui::SetCtrlAttribute(Panels.hMainPanel, control, ui::ATTR_DIMMED, 0);
        ASSERT_EQ(ui::Engine::Get().CommitNumber(Panels.hMainPanel, control, value),
                  ui::InputResult::Done);
    }
    static void Press(const char* callback) {
        auto [panel, button] = ui::Engine::Get().FindButton(callback);
        ASSERT_NE(button, nullptr) << callback;
        ASSERT_EQ(ui::Engine::Get().Press(panel->handle, button->def->number),
                  ui::InputResult::Done);
    }

protected:
    void SetTime(std::time_t t) { clock.Set(ui::WallTime(std::chrono::seconds(t))); }
    static std::string Now() { return ui::AscTime(ui::CurrentTime()); }

    // Every cell of the table holds a single blank.
    static bool TableBlank() {
        for (const std::string& cell : ControlOf(Panels.hTablePanel, TABLEPANEL_TABLE).cells)
            if (cell != " ") return false;
        return true;
    }

    RecordingImages images;
};

inline constexpr const char* kHeading = "******* Name of the Packer *******";

}  // namespace records_test
