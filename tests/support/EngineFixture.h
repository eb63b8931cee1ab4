#pragma once

// A run-time on a virtual clock with recording services, for tests that drive
// the engine directly. The engine is a process-wide singleton: every test
// starts from a fresh one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/Engine.h"

namespace testing_support {

// 2008-01-05 09:03:07 UTC.
inline constexpr ui::WallTime kStartWall{std::chrono::seconds(1199523787)};
// The same, in seconds.
inline constexpr std::time_t kStart = ui::EpochSeconds(kStartWall);

// `seconds` on the clock's scale, cut toward zero.
inline std::chrono::microseconds Span(double seconds) {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(seconds));
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Engine& e = ui::Engine::Get();
        e.Reset();
        clock.Set(kStartWall);
        e.SetClock(&clock);
        e.SetPrinter(&printer);
        e.SetBeeper(&beeper);
        e.SetPopups(&popups);
        e.SetImages(nullptr);
        e.SetDriver(nullptr);
        dir = std::filesystem::temp_directory_path() /
              ("qm-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        ui::Engine::Get().Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes `text` to a file in the test's folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    void Advance(double seconds) { ui::Engine::Get().AdvanceVirtualClock(clock, Span(seconds)); }

    ui::VirtualClock clock;
    ui::RecordingPrinter printer;
    ui::CountingBeeper beeper;
    ui::RecordingPopups popups;
    std::filesystem::path dir;
};

}  // namespace testing_support
