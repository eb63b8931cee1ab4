#include "tools/scenario/Runner.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ProcessData.h"
#include "app/Quelmara.h"

namespace scenario {
namespace fs = std::filesystem;
namespace {

constexpr double kDefaultTolerance = 1e-9;
constexpr const char* kImageFolder = "c:/Respaldo de Tratamientos";

std::string Number(double v) {
    char text[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

bool Near(double got, double expected, double tol) {
    if (std::isnan(got) || std::isnan(expected)) return std::isnan(got) && std::isnan(expected);
    return std::fabs(got - expected) <= tol;
}

// A float holds the expected number as a float does: 1.1 is 1.10000002384.
bool NearFloat(double got, double expected, double tol) {
    if (Near(got, expected, tol)) return true;
    return std::isfinite(expected) && std::fabs(expected) <= FLT_MAX &&
           got == static_cast<double>(static_cast<float>(expected));
}

// The shortest text that reads back as the same float.
std::string FloatNumber(double v) {
    if (!std::isfinite(v) || v == std::floor(v)) return Number(v);
    char text[64];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtof(text, nullptr) == static_cast<float>(v)) break;
    }
    return text;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A valid BMP: "BM", the size field matching the file, a known header and a
// picture of nonzero size.
bool ValidBmp(const fs::path& path) {
    auto bytes = ReadFile(path.string());
    if (!bytes || bytes->size() < 26) return false;
    const auto& b = *bytes;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    if (b[0] != 'B' || b[1] != 'M' || u32(2) != b.size()) return false;
    const std::uint32_t header = u32(14);
    if (header != 40 && header != 108 && header != 124) return false;
    const auto width = static_cast<std::int32_t>(u32(18));
    const auto height = static_cast<std::int32_t>(u32(22));
    return width > 0 && height != 0 && u32(10) < b.size();
}

// "2008-01-05 09:03:07[.fff]" in local time of the current TZ.
std::optional<ui::Micros> ParseClock(const std::string& text) {
    std::tm tm{};
    int year = 0, month = 0, millis = 0;
    char rest[16] = {};
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%15s", &year, &month, &tm.tm_mday,
                              &tm.tm_hour, &tm.tm_min, &tm.tm_sec, rest);
    if (n < 6) return std::nullopt;
    if (n == 7) {
        if (rest[0] != '.' || std::strlen(rest) < 2 || std::strlen(rest) > 4) return std::nullopt;
        std::string digits(rest + 1);
        for (char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        digits.resize(3, '0');
        millis = std::atoi(digits.c_str());
    }
    if (year < 1900 || month < 1 || month > 12 || tm.tm_hour < 0 || tm.tm_hour > 23 ||
        tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 59)
        return std::nullopt;
    const int day = tm.tm_mday;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime moves 31 February on to March: no such day.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return std::nullopt;
    return static_cast<ui::Micros>(t) * 1'000'000 + ui::Micros{millis} * 1000;
}

// The C library takes an unknown zone name for UTC without a word, so a
// misspelt zone is refused here. A POSIX rule ("EST5EDT") names its offset.
bool KnownZone(std::string zone) {
    if (!zone.empty() && zone[0] == ':') zone.erase(0, 1);
    if (zone == "UTC" || zone == "GMT") return true;
    if (zone.empty() || zone.find("..") != std::string::npos) return false;
    if (zone.find_first_of("0123456789") != std::string::npos) return true;
    const char* dir = std::getenv("TZDIR");
    std::error_code ec;
    const fs::path file =
        fs::path(dir != nullptr && *dir != 0 ? dir : "/usr/share/zoneinfo") / zone;
    return fs::is_regular_file(file, ec);
}

}  // namespace

Runner::Runner(std::string fileName, std::vector<Step> steps, std::FILE* report,
               std::string consolePath, std::string errorsPath,
               std::optional<std::string> panelFile)
    : file_(std::move(fileName)),
      steps_(std::move(steps)),
      report_(report),
      console_path_(std::move(consolePath)),
      errors_path_(std::move(errorsPath)) {
    ui::Engine& e = ui::Engine::Get();
    e.SetClock(&clock_);
    e.SetDriver(this);
    e.SetPrinter(&printer_);
    e.SetBeeper(&beeper_);
    e.SetPopups(&popups_);
    e.SetDataDir(QUELMARA_DATA_DIR);
    if (panelFile) e.SetPanelFileOverride(*panelFile);
}

Counts Runner::Run(ui::ImageService* images) {
    ui::Engine::Get().SetImages(images);
    RegisterQuelmaraCallbacks();
    setenv("TZ", tz_.c_str(), 1);
    tzset();
    while (next_ < steps_.size()) Execute(steps_[next_++]);
    return counts_;
}

void Runner::Run() {
    in_loop_ = true;
    while (next_ < steps_.size() && !ui::Engine::Get().QuitRequested()) Execute(steps_[next_++]);
    in_loop_ = false;
}

void Runner::Fail(const Step& step, const std::string& message) {
    ++counts_.failed;
    std::fprintf(report_, "%s:%d: %s\n", file_.c_str(), step.line, message.c_str());
    std::fflush(report_);
}

void Runner::Expect(const Step& step, bool ok, const std::string& expected,
                    const std::string& got) {
    if (ok)
        Pass();
    else
        Fail(step, "expected " + expected + ", got " + got);
}

bool Runner::Acting(const std::string& name) const {
    return name == "commit" || name == "press" || name == "plant" || name == "advance";
}

std::string Runner::Console() {
    std::fflush(stdout);
    return ReadFile(console_path_).value_or("");
}

std::string Runner::Errors() {
    std::fflush(stderr);
    return ReadFile(errors_path_).value_or("");
}

ui::Control* Runner::FindControl(const Step& step, const std::string& constant, ui::Panel** panel) {
    for (const auto& p : ui::Engine::Get().Panels()) {
        if (ui::Control* c = p->FindByConstant(constant)) {
            if (panel != nullptr) *panel = p.get();
            return c;
        }
    }
    Fail(step, "no control " + constant + (started_ ? "" : " (the program has not started)"));
    return nullptr;
}

void Runner::Execute(const Step& step) {
    if (!step.error.empty()) {
        Fail(step, "cannot read the line: " + step.error);
        return;
    }
    const std::vector<Word>& w = step.words;
    const std::string& name = w[0].text;
    const std::size_t args = w.size() - 1;
    auto malformed = [&](const char* form) {
        Fail(step, std::string("malformed step, expected: ") + form);
    };
    auto number = [&](std::size_t i) -> std::optional<double> {
        if (i >= w.size() || w[i].quoted) return std::nullopt;
        return ParseNumber(w[i].text);
    };

    if (Acting(name)) {
        if (!started_) return Fail(step, name + ": the program has not started");
        if (exit_code_ || !in_loop_) return Fail(step, name + ": the program has ended");
    }

    if (name == "tz") {
        if (args != 1) return malformed("tz ZONE");
        if (started_) return Fail(step, "tz: only before start");
        if (!KnownZone(w[1].text)) return Fail(step, "tz: no time zone " + w[1].text);
        tz_ = w[1].text;
        setenv("TZ", tz_.c_str(), 1);
        tzset();
    } else if (name == "clock") {
        if (args != 2) return malformed("clock YYYY-MM-DD HH:MM:SS[.fff]");
        if (started_) return Fail(step, "clock: only before start");
        if (!ParseClock(w[1].text + " " + w[2].text)) return Fail(step, "clock: bad date and time");
        clock_text_ = w[1].text + " " + w[2].text;
    } else if (name == "file") {
        if (args != 2 || !w[2].quoted) return malformed("file NAME \"TEXT\"");
        std::error_code ec;
        const fs::path path(w[1].text);
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << w[2].text;
        if (!out) Fail(step, "file: cannot write " + w[1].text);
    } else if (name == "mkdir") {
        if (args != 1) return malformed("mkdir NAME");
        std::error_code ec;
        fs::create_directories(w[1].text, ec);
        if (ec) Fail(step, "mkdir: " + ec.message());
    } else if (name == "panelfile") {
        if (args != 1) return malformed("panelfile PATH|none");
        if (started_) return Fail(step, "panelfile: only before start");
        ui::Engine::Get().SetPanelFileOverride(
            w[1].text == "none" && !w[1].quoted ? std::nullopt : std::optional(w[1].text));
    } else if (name == "start") {
        if (args != 0) return malformed("start");
        if (started_) return Fail(step, "start: the program has already started");
        Start(step);
    } else if (name == "commit") {
        if (args != 2) return malformed("commit CONTROL VALUE");
        Commit(step);
    } else if (name == "press") {
        if (args != 1) return malformed("press CALLBACK");
        Press(step);
    } else if (name == "plant") {
        if (args != 2 || !number(2)) return malformed("plant Snn VALUE");
        Plant(step);
    } else if (name == "advance") {
        auto seconds = number(1);
        if (args != 1 || !seconds || *seconds < 0 || !std::isfinite(*seconds))
            return malformed("advance SECONDS");
        Advance(step, *seconds);
    } else if (name == "expect" || name == "expect-interval") {
        ExpectValue(step);
    } else if (name == "expect-dimmed" || name == "expect-shown") {
        if (args != 2 || (w[2].text != "yes" && w[2].text != "no"))
            return malformed((name + " NAME yes|no").c_str());
        bool got = false;
        if (name == "expect-dimmed") {
            ui::Control* c = FindControl(step, w[1].text, nullptr);
            if (c == nullptr) return;
            got = c->dimmed;
        } else {
            ui::Panel* p = ui::Engine::Get().FindPanelByConstant(w[1].text);
            // A panel of the program that was never loaded is not shown.
            const bool known =
                std::any_of(std::begin(kQuelmaraPanelNames), std::end(kQuelmaraPanelNames),
                            [&](const char* n) { return w[1].text == n; });
            if (p == nullptr && !known) return Fail(step, "no panel " + w[1].text);
            got = p != nullptr && p->shown;
        }
        Expect(step, got == (w[2].text == "yes"), w[2].text, got ? "yes" : "no");
    } else if (name == "expect-cell" || name == "expect-row") {
        const bool cell = name == "expect-cell";
        if (args < (cell ? 4u : 3u) || (cell && args != 4))
            return malformed(cell ? "expect-cell CONTROL COLUMN ROW TEXT"
                                  : "expect-row CONTROL ROW TEXT...");
        ui::Control* c = FindControl(step, w[1].text, nullptr);
        if (c == nullptr) return;
        if (c->def->kind != ui::ControlKind::Table)
            return Fail(step, w[1].text + " is not a table");
        const std::size_t first = cell ? 4 : 3;
        auto column = cell ? number(2) : std::optional<double>(1.0);
        auto row = number(cell ? 3 : 2);
        if (!column || !row) return malformed("COLUMN and ROW are numbers");
        const int r = static_cast<int>(*row);
        // One expectation however many cells it names: every mismatch in one report.
        std::string expected, got;
        for (std::size_t i = first; i < w.size(); ++i) {
            const int col = static_cast<int>(*column) + static_cast<int>(i - first);
            if (r < 1 || r > c->def->rows || col < 1 || col > c->def->columns)
                return Fail(step,
                            "no cell (" + std::to_string(col) + ", " + std::to_string(r) + ")");
            const std::string& cellText = c->Cell(col, r);
            if (cellText == w[i].text) continue;
            const std::string where =
                "cell (" + std::to_string(col) + ", " + std::to_string(r) + ") ";
            expected += (expected.empty() ? "" : "; ") + where + Quote(w[i].text);
            got += (got.empty() ? "" : "; ") + where + Quote(cellText);
        }
        Expect(step, expected.empty(), expected, got);
    } else if (name == "expect-chart") {
        ExpectChart(step);
    } else if (name == "expect-data") {
        if (args < 2 || args > 3) return malformed("expect-data NAME VALUE [~TOL]");
        auto value = LookupProcessData(w[1].text);
        if (!value) return Fail(step, "unknown data name " + w[1].text);
        if (auto* text = std::get_if<std::string>(&*value))
            return Expect(step, *text == w[2].text, Quote(w[2].text), Quote(*text));
        const bool isFloat = std::holds_alternative<float>(*value);
        const double got = std::holds_alternative<int>(*value) ? std::get<int>(*value)
                           : isFloat                           ? std::get<float>(*value)
                                                               : std::get<double>(*value);
        auto expected = number(2);
        if (!expected) return malformed("expect-data NAME NUMBER");
        double tol = kDefaultTolerance;
        if (args == 3) {
            auto t = w[3].text.size() > 1 && w[3].text[0] == '~' ? ParseNumber(w[3].text.substr(1))
                                                                 : std::nullopt;
            if (!t) return malformed("tolerance ~TOL");
            tol = *t;
        }
        if (isFloat)
            return Expect(step, NearFloat(got, *expected, tol), w[2].text, FloatNumber(got));
        Expect(step, Near(got, *expected, tol), w[2].text, Number(got));
    } else if (name == "expect-file") {
        if (args != 2 || !w[2].quoted) return malformed("expect-file NAME \"TEXT\"");
        auto got = ReadFile(w[1].text);
        Expect(step, got && *got == w[2].text, Quote(w[2].text), got ? Quote(*got) : "no file");
    } else if (name == "expect-no-file") {
        if (args != 1) return malformed("expect-no-file NAME");
        std::error_code ec;
        const bool exists = fs::exists(w[1].text, ec);
        Expect(step, !exists, "no file " + w[1].text, "a file");
    } else if (name == "expect-images") {
        if (args != 1 || !number(1)) return malformed("expect-images N");
        ExpectImages(step, std::nullopt);
    } else if (name == "expect-image") {
        if (args != 1) return malformed("expect-image NAME");
        ExpectImages(step, w[1].text);
    } else if (name == "expect-print") {
        std::vector<std::string> expected;
        for (std::size_t i = 1; i < w.size(); ++i) expected.push_back(w[i].text);
        auto show = [](const std::vector<std::string>& texts) {
            std::string s;
            for (const auto& t : texts) s += (s.empty() ? "" : " ") + Quote(t);
            return "[" + s + "]";
        };
        if (prints_checked_ >= printer_.jobs.size())
            return Fail(step, "expected print job " + show(expected) + ", got no print job");
        const auto& got = printer_.jobs[prints_checked_++].texts;
        Expect(step, got == expected, show(expected), show(got));
    } else if (name == "expect-no-print") {
        const std::size_t left = printer_.jobs.size() - prints_checked_;
        prints_checked_ = printer_.jobs.size();
        Expect(step, left == 0, "no print job", std::to_string(left) + " print job(s)");
    } else if (name == "expect-beeps") {
        auto n = number(1);
        if (args != 1 || !n) return malformed("expect-beeps N");
        const long long got = beeper_.count - beeps_checked_;
        beeps_checked_ = beeper_.count;
        Expect(step, static_cast<double>(got) == *n, Number(*n) + " beeps", std::to_string(got));
    } else if (name == "expect-popup") {
        if (args != 2) return malformed("expect-popup \"TITLE\" \"TEXT\"");
        const std::string expected = Quote(w[1].text) + " " + Quote(w[2].text);
        if (popups_checked_ >= popups_.popups.size())
            return Fail(step, "expected popup " + expected + ", got no popup");
        const auto& got = popups_.popups[popups_checked_++];
        Expect(step, got.title == w[1].text && got.message == w[2].text, "popup " + expected,
               Quote(got.title) + " " + Quote(got.message));
    } else if (name == "expect-console") {
        if (args != 1 || !w[1].quoted) return malformed("expect-console \"TEXT\"");
        const std::string got = Console();
        Expect(step, got == w[1].text, Quote(w[1].text), Quote(got));
    } else if (name == "expect-stderr") {
        // Counts whole lines: other lines (a warning of the platform) may come too.
        auto times = args == 2 ? number(2) : std::optional<double>(1);
        if ((args != 1 && args != 2) || !w[1].quoted || !times || *times < 0)
            return malformed("expect-stderr \"LINE\" [N]");
        const std::string errors = Errors();
        long got = 0;
        for (std::size_t at = 0; at < errors.size();) {
            const std::size_t end = std::min(errors.find('\n', at), errors.size());
            if (errors.compare(at, end - at, w[1].text) == 0) ++got;
            at = end + 1;
        }
        Expect(step, static_cast<double>(got) == *times,
               Number(*times) + " line(s) " + Quote(w[1].text), std::to_string(got));
    } else if (name == "expect-exit") {
        auto code = number(1);
        if (args != 1 || !code) return malformed("expect-exit CODE");
        if (!exit_code_)
            return Fail(step, "expected exit " + Number(*code) + ", got still running");
        Expect(step, *exit_code_ == *code, "exit " + Number(*code),
               "exit " + std::to_string(*exit_code_));
    } else {
        Fail(step, "unknown step " + name);
    }
}

void Runner::Start(const Step& step) {
    auto now = ParseClock(clock_text_);
    if (!now) return Fail(step, "start: bad clock " + clock_text_);
    clock_.Set(*now);
    started_ = true;
    exit_code_ = QuelmaraMain(0, nullptr);
}

void Runner::Advance(const Step& /*step*/, double seconds) {
    ui::Engine::Get().AdvanceVirtualClock(clock_, std::llround(seconds * 1e6));
}

void Runner::Commit(const Step& step) {
    ui::Panel* panel = nullptr;
    ui::Control* c = FindControl(step, step.words[1].text, &panel);
    if (c == nullptr) return;
    const Word& value = step.words[2];
    ui::InputResult result = ui::InputResult::NotInputKind;
    if (value.quoted) {
        result = ui::Engine::Get().CommitText(panel->handle, c->def->number, value.text);
    } else if (auto v = ParseNumber(value.text)) {
        result = ui::Engine::Get().CommitNumber(panel->handle, c->def->number, *v);
    } else {
        return Fail(step, "commit: " + value.text + " is not a number");
    }
    switch (result) {
        case ui::InputResult::Done:
            return;
        case ui::InputResult::Dimmed:
            return Fail(step, "commit: " + step.words[1].text + " is dimmed");
        case ui::InputResult::PanelHidden:
            return Fail(step, "commit: the panel of " + step.words[1].text + " is hidden");
        default:
            return Fail(step, "commit: " + step.words[1].text + " takes no operator input");
    }
}

void Runner::Press(const Step& step) {
    auto [panel, button] = ui::Engine::Get().FindButton(step.words[1].text);
    if (button == nullptr) return Fail(step, "press: no button carries " + step.words[1].text);
    switch (ui::Engine::Get().Press(panel->handle, button->def->number)) {
        case ui::InputResult::Done:
            return;
        case ui::InputResult::Dimmed:
            return Fail(step, "press: the button is dimmed");
        case ui::InputResult::PanelHidden:
            return Fail(step, "press: the button's panel is hidden");
        default:
            return Fail(step, "press: not a button");
    }
}

void Runner::Plant(const Step& step) {
    const std::string constant = "CONFIGPANEL_RAW_" + step.words[1].text;
    ui::Panel* panel = nullptr;
    ui::Control* c = FindControl(step, constant, &panel);
    if (c == nullptr) return;
    ui::SetCtrlVal(panel->handle, c->def->number, *ParseNumber(step.words[2].text));
}

void Runner::ExpectValue(const Step& step) {
    const auto& w = step.words;
    const bool interval = w[0].text == "expect-interval";
    if (w.size() < 3 || w.size() > 4)
        return Fail(step, "malformed step, expected: " + w[0].text + " CONTROL VALUE [~TOL]");
    ui::Control* c = FindControl(step, w[1].text, nullptr);
    if (c == nullptr) return;
    const ui::ControlDef& d = *c->def;
    if (!interval && d.kind == ui::ControlKind::Text) {
        if (!w[2].quoted) return Fail(step, "malformed step: " + w[1].text + " holds a text");
        return Expect(step, c->text_value == w[2].text, Quote(w[2].text), Quote(c->text_value));
    }
    double got = 0;
    if (interval) {
        if (d.kind != ui::ControlKind::Timer) return Fail(step, w[1].text + " is not a timer");
        got = c->timer.interval;
    } else if (d.type == ui::ValueType::Int) {
        got = c->int_value;
    } else if (d.type == ui::ValueType::Float || d.type == ui::ValueType::Double) {
        got = c->real_value;
    } else {
        return Fail(step, w[1].text + " holds no value");
    }
    auto expected = w[2].quoted ? std::nullopt : ParseNumber(w[2].text);
    if (!expected) return Fail(step, "malformed step: " + w[2].text + " is not a number");
    double tol = kDefaultTolerance;
    if (w.size() == 4) {
        auto t = w[3].text.size() > 1 && w[3].text[0] == '~' ? ParseNumber(w[3].text.substr(1))
                                                             : std::nullopt;
        if (!t) return Fail(step, "malformed step: tolerance is ~TOL");
        tol = *t;
    }
    // A float control, and an interval set from the float sample time, hold
    // the expected number as a float does.
    if (d.type == ui::ValueType::Float)
        return Expect(step, NearFloat(got, *expected, tol), w[2].text, FloatNumber(got));
    if (interval) return Expect(step, NearFloat(got, *expected, tol), w[2].text, Number(got));
    Expect(step, Near(got, *expected, tol), w[2].text, Number(got));
}

void Runner::ExpectChart(const Step& step) {
    const auto& w = step.words;
    if (w.size() < 3)
        return Fail(step, "malformed step, expected: expect-chart CONTROL POINTS [V1 .. V5]");
    ui::Control* c = FindControl(step, w[1].text, nullptr);
    if (c == nullptr) return;
    if (c->def->kind != ui::ControlKind::StripChart)
        return Fail(step, w[1].text + " is not a strip chart");
    auto points = ParseNumber(w[2].text);
    if (!points) return Fail(step, "malformed step: POINTS is a number");
    // One expectation for the count and the last values together.
    std::string expected, got;
    auto mismatch = [&](const std::string& e, const std::string& g) {
        expected += (expected.empty() ? "" : "; ") + e;
        got += (got.empty() ? "" : "; ") + g;
    };
    if (static_cast<double>(c->chart.total_points) != *points)
        mismatch(Number(*points) + " points", std::to_string(c->chart.total_points) + " points");
    std::size_t trace = 0;
    for (std::size_t i = 3; i < w.size(); ++i, ++trace) {
        auto v = ParseNumber(w[i].text);
        if (!v) return Fail(step, "malformed step: " + w[i].text + " is not a number");
        double tol = kDefaultTolerance;
        if (i + 1 < w.size() && w[i + 1].text.size() > 1 && w[i + 1].text[0] == '~') {
            auto t = ParseNumber(w[++i].text.substr(1));
            if (!t) return Fail(step, "malformed step: tolerance is ~TOL");
            tol = *t;
        }
        const std::string name = "trace " + std::to_string(trace + 1);
        if (trace >= c->chart.traces.size() || c->chart.traces[trace].empty()) {
            mismatch(name + " at " + w[i].text, name + " without points");
            continue;
        }
        const double last = c->chart.traces[trace].back();
        if (!Near(last, *v, tol)) mismatch(name + " at " + w[i].text, name + " at " + Number(last));
    }
    Expect(step, expected.empty(), expected, got);
}

void Runner::ExpectImages(const Step& step, std::optional<std::string> one) {
    std::error_code ec;
    if (one) {
        const fs::path path = fs::path(kImageFolder) / *one;
        const bool exists = fs::exists(path, ec);
        return Expect(step, exists && ValidBmp(path), "a valid BMP " + path.string(),
                      exists ? "not a valid BMP" : "no file");
    }
    long count = 0;
    bool allValid = true;
    if (fs::is_directory(kImageFolder, ec)) {
        for (const auto& entry : fs::directory_iterator(kImageFolder, ec)) {
            if (entry.path().extension() != ".bmp") continue;
            ++count;
            allValid = allValid && ValidBmp(entry.path());
        }
    }
    const double expected = *ParseNumber(step.words[1].text);
    Expect(step, static_cast<double>(count) == expected && allValid,
           Number(expected) + " valid images",
           std::to_string(count) + (allValid ? " valid images" : " images, not all valid"));
}

}  // namespace scenario
