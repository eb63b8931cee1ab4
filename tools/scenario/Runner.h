#pragma once

// Runs one scenario file against the real program on a virtual clock, in the
// current process, which the caller has made for that file alone.

#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scenario/Script.h"
#include "ui/Engine.h"

namespace scenario {

struct Counts {
    long passed = 0;
    long failed = 0;
};

class Runner;

// One kind of step: the words it takes after its name, when it may come, what
// does it, and how it is written.
struct StepKind {
    static constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
    enum class When { Any, BeforeStart, Running };

    std::string_view name;
    std::size_t least = 0;
    std::size_t most = 0;
    When when = When::Any;
    void (*run)(Runner&, const Step&) = nullptr;
    std::string_view usage;
};

class Runner final : public ui::Driver {
public:
    // Every step of the language, in the order the usage lists them.
    static std::span<const StepKind> Steps();
    // One line a step, from the table.
    static std::string StepUsage();

    // `report` receives the failure lines; `consolePath` and `errorsPath` are
    // where the program's standard output and standard error have been sent.
    Runner(std::string fileName, std::vector<Step> steps, std::FILE* report,
           std::string consolePath, std::string errorsPath, std::optional<std::string> panelFile);

    Counts Run(ui::ImageService* images);

    // ui::Driver: the script drives the event loop from `start` on.
    void Run() override;

private:
    void Execute(const Step& step);
    // `usage` empty: the step's own.
    void Malformed(const Step& step, std::string_view usage = {});
    void Pass() { ++counts_.passed; }
    void Fail(const Step& step, const std::string& message);
    void Expect(const Step& step, bool ok, const std::string& expected, const std::string& got);

    void Start(const Step& step);
    void Enter(const Step& step);
    void Advance(const Step& step, double seconds);
    void Commit(const Step& step);
    void Press(const Step& step);
    void Plant(const Step& step);
    void ExpectValue(const Step& step);
    void ExpectCells(const Step& step);
    void ExpectData(const Step& step);
    void ExpectChart(const Step& step);
    void ExpectImages(const Step& step, std::optional<std::string> one);

    ui::Control* FindControl(const Step& step, const std::string& constant, ui::Panel** panel);
    std::string Console();
    std::string Errors();

    std::string file_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;  // the next step to execute
    std::FILE* report_;
    std::string console_path_;
    std::string errors_path_;
    Counts counts_;

    std::string clock_text_ = "2008-01-05 09:03:07";
    std::string tz_ = "UTC";
    ui::VirtualClock clock_;
    ui::RecordingPrinter printer_;
    ui::CountingBeeper beeper_;
    ui::RecordingPopups popups_;
    std::size_t prints_checked_ = 0;
    std::size_t popups_checked_ = 0;
    long long beeps_checked_ = 0;

    bool started_ = false;
    bool in_loop_ = false;
    std::optional<int> exit_code_;
};

}  // namespace scenario
