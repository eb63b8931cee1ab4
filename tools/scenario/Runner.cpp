/*
 * Runs a scenario: a list of steps that prepare files, start the program, act as its operator and
 * plant, and compare what it shows, stores, prints and writes with what is expected. Execute looks
 * a step up in the table from Steps, checks its arguments and its moment, and calls its function.
 * The `start` step calls the program's main function, which does not return until the program
 * ends; meanwhile the engine calls back into Run() as its driver, and the steps go on from there.
 * Both loops advance the same next_, so the outer one resumes after the program's end. Checks
 * report through Expect and Fail.
 */
#include "tools/scenario/Runner.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CodeFile.h"
#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "core/Quelmara.h"
#include "tools/scenario/ProcessData.h"

namespace scenario {
namespace fs = std::filesystem;
namespace {

// An absolute difference, used when a step gives no ~TOL of its own.
constexpr double kDefaultTolerance = 1e-9;
// Where a drive letter has no meaning this is a relative path, a folder named "c:" under the
// working directory.
constexpr const char* kImageFolder = "c:/Respaldo de Tratamientos";

// Writes a number for a report. Whole values below 1e15 are printed without exponent or decimals,
// so 150.0 reads "150"; the others get up to twelve significant digits.
std::string Number(double v) {
    char text[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

// A NaN differs from everything, itself included, so the subtraction could not confirm an expected
// NaN; it matches here only when both sides are NaN.
bool Near(double got, double expected, double tol) {
    if (std::isnan(got) || std::isnan(expected)) return std::isnan(got) && std::isnan(expected);
    return std::fabs(got - expected) <= tol;
}

// A float holds the expected number as a float does: 1.1 is 1.10000002384.
bool NearFloat(double got, double expected, double tol) {
    // For 1.1 the float is about 2.4e-8 away, more than the default tolerance of 1e-9, so this
    // test fails and the float comparison below accepts it.
    if (Near(got, expected, tol)) return true;
    // The limit comes before the cast, because converting a double beyond the range of float is
    // undefined.
    return std::isfinite(expected) && std::fabs(expected) <= FLT_MAX &&
           got == static_cast<double>(static_cast<float>(expected));
}

// The shortest text that reads back as the same float.
std::string FloatNumber(double v) {
    if (!std::isfinite(v) || v == std::floor(v)) return Number(v);
    char text[64];
    // Nine significant digits are enough for any float, so the loop ends with a text that reads
    // back equal. 1.1 as a float stops at six digits and prints "1.1", not 1.10000002384.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtof(text, nullptr) == static_cast<float>(v)) break;
    }
    return text;
}

// Empty means that the file could not be opened; an empty file gives an empty string, so the two
// can be told apart. Binary mode keeps line ends as they are on disk.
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
    // The last field read below is the height, in bytes 22 to 25, so 26 bytes are the least that
    // keep every index inside the file.
    if (!bytes || bytes->size() < 26) return false;
    const auto& b = *bytes;
    // BMP numbers are stored lowest byte first. Each char goes through unsigned char, since a
    // negative char would otherwise spread its sign over the higher bytes.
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
    // A negative height is allowed: it marks a picture stored from the top row down. The last test
    // wants the pixel data to begin inside the file.
    const auto height = static_cast<std::int32_t>(u32(22));
    return width > 0 && height != 0 && u32(10) < b.size();
}

// "2008-01-05 09:03:07[.fff]" in local time of the current TZ.
std::optional<ui::WallTime> ParseClock(const std::string& text) {
    std::tm tm{};
    int year = 0, month = 0, millis = 0;
    char rest[16] = {};
    // Six fields mean no fraction. Anything after the seconds lands in `rest`, so ".5" is seen as
    // a fraction and a stray "x" is refused by the check below.
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%15s", &year, &month, &tm.tm_mday,
                              &tm.tm_hour, &tm.tm_min, &tm.tm_sec, rest);
    if (n < 6) return std::nullopt;
    if (n == 7) {
        // The length counts the point, so one to three digits pass.
        if (rest[0] != '.' || std::strlen(rest) < 2 || std::strlen(rest) > 4) return std::nullopt;
        std::string digits(rest + 1);
        for (char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        // Padding on the right makes the digits a fraction: ".5" becomes "500", 500 ms, and ".05"
        // becomes "050", 50 ms.
        digits.resize(3, '0');
        millis = std::atoi(digits.c_str());
    }
    // mktime would carry values out of range into the next unit, so they are refused here. The day
    // is not tested, as its limit depends on the month; comparing it after mktime does that.
    if (year < 1900 || month < 1 || month > 12 || tm.tm_hour < 0 || tm.tm_hour > 23 ||
        tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 59)
        return std::nullopt;
    const int day = tm.tm_mday;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    // A negative value lets mktime work out from the zone whether summer time applies on that
    // date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime returns -1 when it fails. The same number stands for the last second before 1970 in
    // UTC, which is therefore refused too.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime moves 31 February on to March: no such day.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return std::nullopt;
    return ui::WallTime(std::chrono::seconds(t)) + std::chrono::milliseconds(millis);
}

// The C library takes an unknown zone name for UTC without a word, so a
// misspelt zone is refused here. A POSIX rule ("EST5EDT") names its offset.
bool KnownZone(std::string zone) {
    // POSIX allows a colon before a zone name; it is no part of the file's name.
    if (!zone.empty() && zone[0] == ':') zone.erase(0, 1);
    if (zone == "UTC" || zone == "GMT") return true;
    // ".." is refused so that a name cannot lead out of the zone folder.
    if (zone.empty() || zone.find("..") != std::string::npos) return false;
    // A name with a digit is taken for a POSIX rule, which needs no zone file, and is not looked
    // up.
    if (zone.find_first_of("0123456789") != std::string::npos) return true;
    // TZDIR moves the zone folder for the C library, so the search follows it.
    const char* dir = std::getenv("TZDIR");
    std::error_code ec;
    const fs::path file =
        fs::path(dir != nullptr && *dir != 0 ? dir : "/usr/share/zoneinfo") / zone;
    // A folder such as "Europe" exists but is no zone, hence the test for a regular file. With
    // `ec` an error gives false instead of an exception.
    return fs::is_regular_file(file, ec);
}

// The settings that `enter` writes when it is given none.
constexpr const char* kStandardSettings =
    "5 150.0 160.0 150.0 160.0 150.0 160.0 150.0 160.0 150.0 160.0 150.0 160.0 10 10 10 10 10 10 "
    "5 5 5 5 5 5 140.0 200.0 120.0 0.0 0.0 0.0 0.0 0.0 0.0 100.0 100.0 100.0 100.0 100.0 100.0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 1.0 2.0 2.0 2.0 2.0 2.0 2.0 0.0 0.0 0.0 0.0 0.0 0.0 0.1 0.1 0.1 "
    "0.1 0.1 0.1";

// Empty for a missing word, for a quoted one and for text that is no number: "5" in quotes is a
// text, 5 without them a number.
std::optional<double> NumberAt(const Step& step, std::size_t i) {
    if (i >= step.words.size() || step.words[i].quoted) return std::nullopt;
    return ParseNumber(step.words[i].text);
}

// A code as the operator types it: a whole number of at most eight digits.
std::optional<long> Code(const Word& word) {
    // Parsed as a whole number, not with ParseNumber, so that "12.5" is refused: from_chars stops
    // at the point and `end` falls short of the text's end.
    long value = -1;
    const std::string& t = word.text;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (word.quoted || ec != std::errc() || end != t.data() + t.size() || value < 0 ||
        value > kMaxCode)
        return std::nullopt;
    return value;
}

// Builds a step as if it had been read from the scenario. The flag of each word says whether it
// counts as quoted, which some steps insist on. The line is that of the step it stands for, so a
// failure points there.
Step MadeStep(int line, const std::vector<std::pair<std::string, bool>>& words) {
    Step step;
    step.line = line;
    for (const auto& [text, quoted] : words) step.words.push_back(Word{text, quoted});
    return step;
}

}  // namespace

std::span<const StepKind> Runner::Steps() {
    using When = StepKind::When;
    constexpr std::size_t kAny = StepKind::kAny;
    // Each row gives the name, the least and most arguments, when the step may run, its function
    // and its usage line. Execute checks the first four before it calls the function, so a
    // function may use words up to its least count without testing the size; what the words hold
    // is still its own to check.
    static const StepKind kSteps[] = {
        {"tz", 1, 1, When::BeforeStart,
         [](Runner& r, const Step& s) {
             if (!KnownZone(s.words[1].text))
                 return r.Fail(s, "tz: no time zone " + s.words[1].text);
             r.tz_ = s.words[1].text;
             // tzset makes the C library take up the new zone, which ParseClock then uses through
             // mktime.
             setenv("TZ", r.tz_.c_str(), 1);
             tzset();
         },
         "tz ZONE"},
        {"clock", 2, 2, When::BeforeStart,
         [](Runner& r, const Step& s) {
             const std::string text = s.words[1].text + " " + s.words[2].text;
             // Parsed here only to report a bad date at its own line. The text is kept, and Start
             // parses it again, so a `tz` step that comes after `clock` still counts.
             if (!ParseClock(text)) return r.Fail(s, "clock: bad date and time");
             r.clock_text_ = text;
         },
         "clock YYYY-MM-DD HH:MM:SS[.fff]"},
        {"file", 2, 2, When::Any,
         [](Runner& r, const Step& s) {
             if (!s.words[2].quoted) return r.Malformed(s);
             std::error_code ec;
             const fs::path path(s.words[1].text);
             // An error in making the folder is not reported here; the file then cannot be opened
             // and the test of `out` reports it.
             if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             out << s.words[2].text;
             if (!out) r.Fail(s, "file: cannot write " + s.words[1].text);
         },
         "file NAME \"TEXT\""},
        {"mkdir", 1, 1, When::Any,
         [](Runner& r, const Step& s) {
             std::error_code ec;
             // A folder that is already there is no error.
             fs::create_directories(s.words[1].text, ec);
             if (ec) r.Fail(s, "mkdir: " + ec.message());
         },
         "mkdir NAME"},
        {"panelfile", 1, 1, When::BeforeStart,
         [](Runner&, const Step& s) {
             const Word& w = s.words[1];
             // Only the bare word none clears the override; "none" in quotes names a file.
             ui::Engine::Get().SetPanelFileOverride(
                 w.text == "none" && !w.quoted ? std::nullopt : std::optional(w.text));
         },
         "panelfile PATH|none"},
        {"start", 0, 0, When::Any,
         [](Runner& r, const Step& s) {
             if (r.started_) return r.Fail(s, "start: the program has already started");
             r.Start(s);
         },
         "start"},
        {"enter", 0, kAny, When::Any, [](Runner& r, const Step& s) { r.Enter(s); },
         "enter [codes START CONTROL CALIBRATION] [SETTINGS...]"},
        {"commit", 2, 2, When::Running, [](Runner& r, const Step& s) { r.Commit(s); },
         "commit CONTROL VALUE"},
        {"press", 1, 1, When::Running, [](Runner& r, const Step& s) { r.Press(s); },
         "press CALLBACK"},
        {"plant", 2, 2, When::Running,
         [](Runner& r, const Step& s) {
             // Plant reads the number without testing it, so it has to be tested here.
             if (!NumberAt(s, 2)) return r.Malformed(s);
             r.Plant(s);
         },
         "plant Snn VALUE"},
        {"advance", 1, 1, When::Running,
         [](Runner& r, const Step& s) {
             const auto seconds = NumberAt(s, 1);
             // Time cannot run backwards, and infinity has no count of microseconds for Advance to
             // round to.
             if (!seconds || *seconds < 0 || !std::isfinite(*seconds)) return r.Malformed(s);
             r.Advance(s, *seconds);
         },
         "advance SECONDS"},
        {"expect", 2, 3, When::Any, [](Runner& r, const Step& s) { r.ExpectValue(s); },
         "expect CONTROL VALUE [~TOL]"},
        {"expect-dimmed", 2, 2, When::Any,
         [](Runner& r, const Step& s) {
             const std::string& yes = s.words[2].text;
             if (yes != "yes" && yes != "no") return r.Malformed(s);
             // FindControl has already reported a missing control, so the step just ends.
             ui::Control* c = r.FindControl(s, s.words[1].text, nullptr);
             if (c == nullptr) return;
             r.Expect(s, c->dimmed == (yes == "yes"), yes, c->dimmed ? "yes" : "no");
         },
         "expect-dimmed NAME yes|no"},
        {"expect-shown", 2, 2, When::Any,
         [](Runner& r, const Step& s) {
             const std::string& name = s.words[1].text;
             const std::string& yes = s.words[2].text;
             if (yes != "yes" && yes != "no") return r.Malformed(s);
             ui::Panel* p = ui::Engine::Get().FindPanelByConstant(name);
             // A panel of the program that was never loaded is not shown.
             const bool known =
                 std::any_of(std::begin(kQuelmaraPanelNames), std::end(kQuelmaraPanelNames),
                             [&](const char* n) { return name == n; });
             // A misspelt name has to fail here; otherwise it would pass as a panel that is not
             // shown.
             if (p == nullptr && !known) return r.Fail(s, "no panel " + name);
             const bool got = p != nullptr && p->shown;
             r.Expect(s, got == (yes == "yes"), yes, got ? "yes" : "no");
         },
         "expect-shown NAME yes|no"},
        {"expect-interval", 2, 3, When::Any, [](Runner& r, const Step& s) { r.ExpectValue(s); },
         "expect-interval CONTROL VALUE [~TOL]"},
        {"expect-cell", 4, 4, When::Any, [](Runner& r, const Step& s) { r.ExpectCells(s); },
         "expect-cell CONTROL COLUMN ROW TEXT"},
        {"expect-row", 3, kAny, When::Any, [](Runner& r, const Step& s) { r.ExpectCells(s); },
         "expect-row CONTROL ROW TEXT..."},
        {"expect-chart", 2, kAny, When::Any, [](Runner& r, const Step& s) { r.ExpectChart(s); },
         "expect-chart CONTROL POINTS [V1 .. V5]"},
        {"expect-data", 2, 3, When::Any, [](Runner& r, const Step& s) { r.ExpectData(s); },
         "expect-data NAME VALUE [~TOL]"},
        {"expect-file", 2, 2, When::Any,
         [](Runner& r, const Step& s) {
             if (!s.words[2].quoted) return r.Malformed(s);
             auto got = ReadFile(s.words[1].text);
             // A missing file fails even when the expected text is empty.
             r.Expect(s, got && *got == s.words[2].text, Quote(s.words[2].text),
                      got ? Quote(*got) : "no file");
         },
         "expect-file NAME \"TEXT\""},
        {"expect-no-file", 1, 1, When::Any,
         [](Runner& r, const Step& s) {
             std::error_code ec;
             const bool exists = fs::exists(s.words[1].text, ec);
             r.Expect(s, !exists, "no file " + s.words[1].text, "a file");
         },
         "expect-no-file NAME"},
        {"expect-images", 1, 1, When::Any,
         [](Runner& r, const Step& s) {
             // ExpectImages reads this number again without testing it.
             if (!NumberAt(s, 1)) return r.Malformed(s);
             r.ExpectImages(s, std::nullopt);
         },
         "expect-images N"},
        {"expect-image", 1, 1, When::Any,
         [](Runner& r, const Step& s) { r.ExpectImages(s, s.words[1].text); }, "expect-image NAME"},
        {"expect-print", 0, kAny, When::Any,
         [](Runner& r, const Step& s) {
             std::vector<std::string> expected;
             for (std::size_t i = 1; i < s.words.size(); ++i) expected.push_back(s.words[i].text);
             auto show = [](const std::vector<std::string>& texts) {
                 std::string t;
                 for (const auto& text : texts) t += (t.empty() ? "" : " ") + Quote(text);
                 return "[" + t + "]";
             };
             // Print jobs are compared in the order they were made. prints_checked_ counts those
             // already compared, and each expect-print takes the next one, whether it matches or
             // not.
             if (r.prints_checked_ >= r.printer_.jobs.size())
                 return r.Fail(s, "expected print job " + show(expected) + ", got no print job");
             const auto& got = r.printer_.jobs[r.prints_checked_++].texts;
             r.Expect(s, got == expected, show(expected), show(got));
         },
         "expect-print TEXT..."},
        {"expect-no-print", 0, kAny, When::Any,
         [](Runner& r, const Step& s) {
             const std::size_t left = r.printer_.jobs.size() - r.prints_checked_;
             // The jobs left over count as checked from here on, so a later step does not report
             // them a second time.
             r.prints_checked_ = r.printer_.jobs.size();
             r.Expect(s, left == 0, "no print job", std::to_string(left) + " print job(s)");
         },
         "expect-no-print"},
        {"expect-beeps", 1, 1, When::Any,
         [](Runner& r, const Step& s) {
             const auto n = NumberAt(s, 1);
             if (!n) return r.Malformed(s);
             // Counts the beeps since the last expect-beeps: with 5 in all and 3 checked before,
             // the step compares 2.
             const long long got = r.beeper_.count - r.beeps_checked_;
             r.beeps_checked_ = r.beeper_.count;
             r.Expect(s, static_cast<double>(got) == *n, Number(*n) + " beeps",
                      std::to_string(got));
         },
         "expect-beeps N"},
        {"expect-popup", 2, 2, When::Any,
         [](Runner& r, const Step& s) {
             const std::string expected = Quote(s.words[1].text) + " " + Quote(s.words[2].text);
             // Popups are taken one at a time in order, as print jobs are.
             if (r.popups_checked_ >= r.popups_.popups.size())
                 return r.Fail(s, "expected popup " + expected + ", got no popup");
             const auto& got = r.popups_.popups[r.popups_checked_++];
             r.Expect(s, got.title == s.words[1].text && got.message == s.words[2].text,
                      "popup " + expected, Quote(got.title) + " " + Quote(got.message));
         },
         "expect-popup \"TITLE\" \"TEXT\""},
        {"expect-console", 1, 1, When::Any,
         [](Runner& r, const Step& s) {
             if (!s.words[1].quoted) return r.Malformed(s);
             // Compares with everything in the console file, not just with what came since the
             // last check.
             const std::string got = r.Console();
             r.Expect(s, got == s.words[1].text, Quote(s.words[1].text), Quote(got));
         },
         "expect-console \"TEXT\""},
        {"expect-stderr", 1, 2, When::Any,
         [](Runner& r, const Step& s) {
             // Counts whole lines: other lines (a warning of the platform) may come too.
             const auto times = s.words.size() == 3 ? NumberAt(s, 2) : std::optional<double>(1);
             if (!s.words[1].quoted || !times || *times < 0) return r.Malformed(s);
             const std::string& line = s.words[1].text;
             const std::string errors = r.Errors();
             long got = 0;
             for (std::size_t at = 0; at < errors.size();) {
                 // find gives npos when the last line has no line end; the minimum then makes the
                 // line run to the end of the text. After "a\nb\n" the loop has seen two lines and
                 // stops, with no empty third one.
                 const std::size_t end = std::min(errors.find('\n', at), errors.size());
                 if (errors.compare(at, end - at, line) == 0) ++got;
                 at = end + 1;
             }
             r.Expect(s, static_cast<double>(got) == *times,
                      Number(*times) + " line(s) " + Quote(line), std::to_string(got));
         },
         "expect-stderr \"LINE\" [N]"},
        {"expect-exit", 1, 1, When::Any,
         [](Runner& r, const Step& s) {
             const auto code = NumberAt(s, 1);
             if (!code) return r.Malformed(s);
             // Start sets exit_code_ when the program's main function returns, so it is still
             // empty for a step that runs inside the program's loop.
             if (!r.exit_code_)
                 return r.Fail(s, "expected exit " + Number(*code) + ", got still running");
             r.Expect(s, *r.exit_code_ == *code, "exit " + Number(*code),
                      "exit " + std::to_string(*r.exit_code_));
         },
         "expect-exit CODE"},
    };
    return kSteps;
}

// One usage line for each row of the table, in the table's order, so a new step appears here
// without further work.
std::string Runner::StepUsage() {
    std::string text;
    for (const StepKind& kind : Steps()) text += std::string(kind.usage) + "\n";
    return text;
}

// The engine is one shared object and receives pointers to this runner and to its clock, printer,
// beeper and popups. The runner must therefore stay alive, at the same address, for as long as the
// engine may use them.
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

// The outer loop, which starts the scenario and also finishes it: once the program has ended, the
// remaining steps, such as expect-exit, run here.
Counts Runner::Run(ui::ImageService* images) {
    ui::Engine::Get().SetImages(images);
    RegisterQuelmaraCallbacks();
    // The zone is set before the first step, so that a `clock` step without a `tz` before it is
    // read in the runner's zone and not in that of the caller's environment.
    setenv("TZ", tz_.c_str(), 1);
    tzset();
    // A copy: `enter` puts its steps in the list while it runs.
    while (next_ < steps_.size()) Execute(Step(steps_[next_++]));
    return counts_;
}

// The inner loop, run as the engine's driver while the program is up. It returns when the steps
// run out or the program has asked to quit, which hands control back to the program so that its
// main function can finish. in_loop_ tells Execute that steps needing a running program may act.
void Runner::Run() {
    in_loop_ = true;
    while (next_ < steps_.size() && !ui::Engine::Get().QuitRequested())
        Execute(Step(steps_[next_++]));
    in_loop_ = false;
}

// Flushed after each line, so that the report keeps its failures even if the program under test
// ends abruptly in this same process.
void Runner::Fail(const Step& step, const std::string& message) {
    ++counts_.failed;
    std::fprintf(report_, "%s:%d: %s\n", file_.c_str(), step.line, message.c_str());
    std::fflush(report_);
}

// Counts one pass or one failure for a check, however many values the caller compared. Both texts
// are built by then, so they must make sense even for a check that passes.
void Runner::Expect(const Step& step, bool ok, const std::string& expected,
                    const std::string& got) {
    if (ok)
        Pass();
    else
        Fail(step, "expected " + expected + ", got " + got);
}

// The program writes to stdout within this process, so its buffer must be flushed before the file
// is read, or the latest text would be missing. A file that cannot be opened reads as empty.
std::string Runner::Console() {
    std::fflush(stdout);
    return ReadFile(console_path_).value_or("");
}

// Flushes and reads the error output in the same way as Console.
std::string Runner::Errors() {
    std::fflush(stderr);
    return ReadFile(errors_path_).value_or("");
}

// Searches the panels in the engine's order and returns the first control with that constant.
// `panel` may be null when the caller has no use for it, and is left unset when nothing is found.
// A miss is reported here, so callers return without a second failure.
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

// An empty `usage` means the one from the step's own row; a caller passes another text to name the
// argument that is wrong.
void Runner::Malformed(const Step& step, std::string_view usage) {
    if (usage.empty()) {
        for (const StepKind& kind : Steps())
            if (kind.name == step.words[0].text) usage = kind.usage;
    }
    Fail(step, "malformed step, expected: " + std::string(usage));
}

void Runner::Execute(const Step& step) {
    // A line that could not be read may have no words, so this comes before words[0] is used.
    if (!step.error.empty()) {
        Fail(step, "cannot read the line: " + step.error);
        return;
    }
    const std::string& name = step.words[0].text;
    const auto kinds = Steps();
    const auto kind =
        std::find_if(kinds.begin(), kinds.end(), [&](const StepKind& k) { return k.name == name; });
    if (kind == kinds.end()) return Fail(step, "unknown step " + name);
    if (kind->when == StepKind::When::Running) {
        if (!started_) return Fail(step, name + ": the program has not started");
        // The steps between `start` and the program's end run inside Run(). Outside that loop
        // there is no program left to act on, even if its panels still exist.
        if (exit_code_ || !in_loop_) return Fail(step, name + ": the program has ended");
    }
    // The name is not an argument: "expect A 5" has three words and two arguments.
    const std::size_t args = step.words.size() - 1;
    if (args < kind->least || args > kind->most) return Malformed(step, kind->usage);
    // Zone, clock and panel file must be settled before the program's main function is called.
    if (kind->when == StepKind::When::BeforeStart && started_)
        return Fail(step, name + ": only before start");
    kind->run(*this, step);
}

// The steps that every entry takes, run next: the three data files, the
// start, the start code and the entry button.
void Runner::Enter(const Step& step) {
    // `at` marks the first settings word: 1 without codes, 5 after "codes" and its three numbers.
    // With nothing more given, the defaults go into the files.
    const auto& w = step.words;
    std::size_t at = 1;
    std::string start = "24681357";
    std::string codes = "1115432 1112345";
    if (w.size() > 1 && w[1].text == "codes" && !w[1].quoted) {
        // Fewer than three words after "codes" leave these empty, and the step is malformed.
        const auto code = w.size() > 4 ? Code(w[2]) : std::nullopt;
        const auto control = w.size() > 4 ? Code(w[3]) : std::nullopt;
        const auto calibration = w.size() > 4 ? Code(w[4]) : std::nullopt;
        if (!code || !control || !calibration) return Malformed(step);
        // The start code goes into its file as typed, while the other two are stored with
        // AccessCodeOffset added. The default text in `codes` is written as it stands, with
        // nothing added.
        start = w[2].text;
        codes = std::to_string(*control + AccessCodeOffset) + " " +
                std::to_string(*calibration + AccessCodeOffset);
        at = 5;
    }
    std::string settings = kStandardSettings;
    if (at < w.size()) {
        // Settings are given in full or not at all, since the file holds them by position and a
        // short list would shift the values.
        if (w.size() - at != kSettingsCount) return Malformed(step);
        settings.clear();
        for (std::size_t i = at; i < w.size(); ++i) {
            // The number is only tested; the file gets the text as typed, so its digits are kept.
            if (!NumberAt(step, i)) return Malformed(step);
            settings += (i == at ? "" : " ") + w[i].text;
        }
    }
    // The steps below include `start`, so entering twice has to be stopped before they join the
    // list.
    if (started_) return Fail(step, "enter: only before start");
    const int line = step.line;
    const Step entry[] = {
        MadeStep(line, {{"file", false}, {kStartCodeFile, false}, {start, true}}),
        MadeStep(line, {{"file", false}, {kAccessCodeFile, false}, {codes, true}}),
        MadeStep(line, {{"file", false}, {kSettingsFile, false}, {settings, true}}),
        MadeStep(line, {{"start", false}}),
        MadeStep(line, {{"commit", false}, {"STARTPANEL_CODE", false}, {start, false}}),
        MadeStep(line, {{"press", false}, {"Enter_Main_Control_Window", false}}),
    };
    // next_ already points past `enter`, so the new steps run before the rest of the scenario. The
    // insertion can move the whole list in memory, which is why the loops hand Execute a copy of
    // the step.
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(next_), std::begin(entry),
                  std::end(entry));
}

// Serves both table steps. expect-cell names a column and a row and compares one text, while
// expect-row names a row and compares its texts from column 1 on.
void Runner::ExpectCells(const Step& step) {
    const auto& w = step.words;
    const bool cell = w[0].text == "expect-cell";
    ui::Control* c = FindControl(step, w[1].text, nullptr);
    if (c == nullptr) return;
    if (c->def->kind != ui::ControlKind::Table) return Fail(step, w[1].text + " is not a table");
    const std::size_t first = cell ? 4 : 3;
    auto column = cell ? NumberAt(step, 2) : std::optional<double>(1.0);
    auto row = NumberAt(step, cell ? 3 : 2);
    if (!column || !row) return Malformed(step, "COLUMN and ROW are numbers");
    const int r = static_cast<int>(*row);
    // One expectation however many cells it names: every mismatch in one report.
    std::string expected, got;
    // For "expect-row T 5 a b" the texts begin at word 3: "a" is compared with column 1 of row 5
    // and "b" with column 2.
    for (std::size_t i = first; i < w.size(); ++i) {
        const int col = static_cast<int>(*column) + static_cast<int>(i - first);
        // Columns and rows count from 1. The range is tested before Cell is called, and a text
        // beyond the last column fails the step at once.
        if (r < 1 || r > c->def->rows || col < 1 || col > c->def->columns)
            return Fail(step, "no cell (" + std::to_string(col) + ", " + std::to_string(r) + ")");
        const std::string& cellText = c->Cell(col, r);
        if (cellText == w[i].text) continue;
        const std::string where = "cell (" + std::to_string(col) + ", " + std::to_string(r) + ") ";
        expected += (expected.empty() ? "" : "; ") + where + Quote(w[i].text);
        got += (got.empty() ? "" : "; ") + where + Quote(cellText);
    }
    // Each mismatch adds to `expected`, so an empty text means that every cell agreed.
    Expect(step, expected.empty(), expected, got);
}

// Compares according to the type the lookup returns. A text must match exactly, and its expected
// word may stand without quotes; a number takes an optional tolerance.
void Runner::ExpectData(const Step& step) {
    const auto& w = step.words;
    auto value = LookupProcessData(w[1].text);
    if (!value) return Fail(step, "unknown data name " + w[1].text);
    if (auto* text = std::get_if<std::string>(&*value))
        return Expect(step, *text == w[2].text, Quote(w[2].text), Quote(*text));
    // Remembered before the value is widened to double, because a float is compared and printed by
    // other rules.
    const bool isFloat = std::holds_alternative<float>(*value);
    const double got = std::holds_alternative<int>(*value) ? std::get<int>(*value)
                       : isFloat                           ? std::get<float>(*value)
                                                           : std::get<double>(*value);
    auto expected = NumberAt(step, 2);
    if (!expected) return Malformed(step, "expect-data NAME NUMBER");
    double tol = kDefaultTolerance;
    if (w.size() == 4) {
        // A tolerance needs the "~" and at least one character after it: "~0.5" gives 0.5, a lone
        // "~" is malformed.
        auto t = w[3].text.size() > 1 && w[3].text[0] == '~' ? ParseNumber(w[3].text.substr(1))
                                                             : std::nullopt;
        if (!t) return Malformed(step, "tolerance ~TOL");
        tol = *t;
    }
    if (isFloat) return Expect(step, NearFloat(got, *expected, tol), w[2].text, FloatNumber(got));
    Expect(step, Near(got, *expected, tol), w[2].text, Number(got));
}

// The clock text is parsed now, when the zone can no longer change. The clock is set before the
// program runs, so the program begins at that time. started_ must be true before the call, since
// the scenario's next steps run inside it; exit_code_ is filled only when the call returns.
void Runner::Start(const Step& step) {
    auto now = ParseClock(clock_text_);
    if (!now) return Fail(step, "start: bad clock " + clock_text_);
    clock_.Set(*now);
    started_ = true;
    exit_code_ = QuelmaraMain(0, nullptr);
}

// Rounded to whole microseconds, so that 1.5 s becomes 1500000 and a tiny error in the product
// does not cost one.
void Runner::Advance(const Step& /*step*/, double seconds) {
    ui::Engine::Get().AdvanceVirtualClock(clock_,
                                          std::chrono::microseconds(std::llround(seconds * 1e6)));
}

// Acts as the operator entering a number. A commit that works is not counted as a pass; one that
// the engine turns down is a failure, with the reason in the report.
void Runner::Commit(const Step& step) {
    ui::Panel* panel = nullptr;
    ui::Control* c = FindControl(step, step.words[1].text, &panel);
    if (c == nullptr) return;
    const Word& value = step.words[2];
    // A quoted value skips CommitNumber, keeps this result and ends in the default branch below.
    ui::InputResult result = ui::InputResult::NotInputKind;  // no control takes typed text
    if (!value.quoted) {
        const std::optional<double> v = ParseNumber(value.text);
        if (!v) return Fail(step, "commit: " + value.text + " is not a number");
        result = ui::Engine::Get().CommitNumber(panel->handle, c->def->number, *v);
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

// Finds the button by the callback it carries, not by its constant, and presses it through the
// engine, so a dimmed button or a hidden panel makes the step fail.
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

// Sets what a sensor reads: "plant S03 1450" writes 1450 to the control CONFIGPANEL_RAW_S03. The
// value is set directly rather than committed as operator input, so there is no input result to
// test.
void Runner::Plant(const Step& step) {
    const std::string constant = "CONFIGPANEL_RAW_" + step.words[1].text;
    ui::Panel* panel = nullptr;
    ui::Control* c = FindControl(step, constant, &panel);
    if (c == nullptr) return;
    ui::SetCtrlVal(panel->handle, c->def->number, *ParseNumber(step.words[2].text));
}

// Serves `expect` and `expect-interval`. The first compares the control's text or number according
// to its definition, the second the interval of a timer.
void Runner::ExpectValue(const Step& step) {
    const auto& w = step.words;
    const bool interval = w[0].text == "expect-interval";
    ui::Control* c = FindControl(step, w[1].text, nullptr);
    if (c == nullptr) return;
    const ui::ControlDef& d = *c->def;
    if (!interval && d.kind == ui::ControlKind::Text) {
        // Quotes are required for a text, so that a number meant for another control is not
        // compared with it as text.
        if (!w[2].quoted) return Fail(step, "malformed step: " + w[1].text + " holds a text");
        return Expect(step, c->text_value == w[2].text, Quote(w[2].text), Quote(c->text_value));
    }
    double got = 0;
    if (interval) {
        if (d.kind != ui::ControlKind::Timer) return Fail(step, w[1].text + " is not a timer");
        got = c->timer.interval.count();
    } else if (d.type == ui::ValueType::Int) {
        got = c->int_value;
    } else if (d.type == ui::ValueType::Float || d.type == ui::ValueType::Double) {
        got = c->real_value;
    } else {
        return Fail(step, w[1].text + " holds no value");
    }
    // A quoted word is refused even when it holds digits, the counterpart of the rule for text
    // controls.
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
    // The interval is a double, so it is reported with Number although it is compared as a float.
    if (interval) return Expect(step, NearFloat(got, *expected, tol), w[2].text, Number(got));
    Expect(step, Near(got, *expected, tol), w[2].text, Number(got));
}

// Compares the number of points and then the last value of each trace for which the step gives
// one. With no values after the count, the traces are not looked at.
void Runner::ExpectChart(const Step& step) {
    const auto& w = step.words;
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
    // The trace is counted apart from the word index, because a tolerance takes a word of its own.
    // In "expect-chart C 10 1.5 ~0.1 2", 1.5 belongs to trace 1 with tolerance 0.1, and 2 to trace
    // 2 with the default.
    std::size_t trace = 0;
    for (std::size_t i = 3; i < w.size(); ++i, ++trace) {
        auto v = ParseNumber(w[i].text);
        if (!v) return Fail(step, "malformed step: " + w[i].text + " is not a number");
        double tol = kDefaultTolerance;
        if (i + 1 < w.size() && w[i + 1].text.size() > 1 && w[i + 1].text[0] == '~') {
            // Moves `i` on to the tolerance, so the loop's own step then goes to the next value.
            auto t = ParseNumber(w[++i].text.substr(1));
            if (!t) return Fail(step, "malformed step: tolerance is ~TOL");
            tol = *t;
        }
        const std::string name = "trace " + std::to_string(trace + 1);
        // A trace that does not exist is reported like one without points, before back() is
        // called, which needs at least one.
        if (trace >= c->chart.traces.size() || c->chart.traces[trace].empty()) {
            mismatch(name + " at " + w[i].text, name + " without points");
            continue;
        }
        const double last = c->chart.traces[trace].back();
        if (!Near(last, *v, tol)) mismatch(name + " at " + w[i].text, name + " at " + Number(last));
    }
    Expect(step, expected.empty(), expected, got);
}

// With a name, checks that one image in the image folder; without, counts them all against the
// step's number.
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
    // A missing folder counts as no images, so "expect-images 0" passes before the first one is
    // saved.
    if (fs::is_directory(kImageFolder, ec)) {
        for (const auto& entry : fs::directory_iterator(kImageFolder, ec)) {
            // Other files in the folder are passed over. The extension is compared exactly, so
            // ".BMP" does not count.
            if (entry.path().extension() != ".bmp") continue;
            ++count;
            allValid = allValid && ValidBmp(entry.path());
        }
    }
    // The table's function has already made sure that this is a number.
    const double expected = *ParseNumber(step.words[1].text);
    // The count must match and every image must be valid: three files of which one is damaged fail
    // "expect-images 3", and the report says so.
    Expect(step, static_cast<double>(count) == expected && allValid,
           Number(expected) + " valid images",
           std::to_string(count) + (allValid ? " valid images" : " images, not all valid"));
}

}  // namespace scenario
