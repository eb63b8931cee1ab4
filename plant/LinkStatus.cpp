/*
 * Turns the link's events into the panel's status line and into console messages, and keeps the
 * last state so that a poll or retry that changes nothing stays silent. Answered compares each
 * answer with the remembered sensors and refusals, says the differences and builds the line from
 * Troubles. Down and Unlinked show an alert with the time of the first failure, which stays until
 * Answered, Simulated or Connecting clears it.
 */
#include "plant/LinkStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "plant/PanelIo.h"
#include "ui/Runtime.h"

namespace plant {
namespace {

// Indexed by Request, so the order must follow the enum; a name left out would be a null pointer.
constexpr std::array<const char*, kRequestCount> kRequestNames{"reading sensors", "writing outputs",
                                                               "writing the heartbeat"};

std::string SensorName(std::size_t sensor) {
    char name[8];
    std::snprintf(name, sizeof name, "S%02zu", sensor + 1);
    return name;
}

}  // namespace

void LinkStatus::WriteToStderr(const std::string& line) { std::cerr << line << std::endl; }

LinkStatus::LinkStatus(PanelIo& panels, Console console)
    : panels_(panels), console_(std::move(console)) {}

void LinkStatus::Simulated(const std::string& what) {
    what_ = what;
    up_ = true;
    down_since_.reset();
    Show("Plant link: " + what, false);
    Say(line_);
}

// Neither up nor down: IsDown stays false until the first failure, and the first answer announces
// the link.
void LinkStatus::Connecting(const std::string& what) {
    what_ = what;
    up_ = false;
    down_since_.reset();
    Show("Plant link: " + what + ", connecting", false);
    Say(line_);
}

void LinkStatus::Answered(const PollAnswer& answer) {
    if (!up_) Say("Plant link: " + what_);
    up_ = true;
    down_since_.reset();
    // Readings the device refused tell nothing of each sensor.
    if (const auto& read = answer.refused[Index(Request::ReadSensors)]; !read || read->empty()) {
        // A refused read leaves every reading NaN; comparing those would announce twelve lost
        // sensors for one refusal.
        for (std::size_t s = 0; s < answer.readings_f.size(); ++s) {
            const bool missing = std::isnan(answer.readings_f[s]);
            if (missing == missing_[s]) continue;
            missing_[s] = missing;
            Say("Plant link: " + SensorName(s) + (missing ? " has no reading" : " reads again"));
        }
    }
    for (std::size_t r = 0; r < kRequestCount; ++r) {
        // A request that was not made keeps its last state: after refused outputs no heartbeat is
        // sent, and its earlier refusal stands. A new reason for a refusal is said again.
        if (!answer.refused[r] || *answer.refused[r] == refused_[r]) continue;
        refused_[r] = *answer.refused[r];
        Say("Plant link: " + std::string(kRequestNames[r]) +
            (refused_[r].empty() ? " accepted again" : " refused: " + refused_[r]));
    }
    const std::string troubles = Troubles();
    Show("Plant link: " + what_ + (troubles.empty() ? "" : " up; " + troubles), !troubles.empty());
}

void LinkStatus::Down(const std::string& reason) {
    up_ = false;
    if (!down_since_) down_since_ = ui::CurrentTime();
    std::string since = ui::AscTime(*down_since_);
    // The time text may end in a newline, which would break the line in two.
    if (!since.empty() && since.back() == '\n') since.pop_back();
    const std::string line = "Plant link DOWN since " + since + " (" +
                             (what_.empty() ? "" : what_ + ": ") + reason + ")";
    // Each failed retry comes here; with the same reason the line is equal, and Say would
    // otherwise repeat it every time.
    if (line == line_) return;
    Show(line, true);
    Say(line_);
}

void LinkStatus::Unlinked(const std::string& reason) {
    const std::size_t first_end = reason.find('\n');
    if (first_end == std::string::npos) return Down(reason + "; no plant is linked");
    // Counts from the first newline on: three faults on three lines have two newlines, giving "and
    // 2 more faults".
    const auto more =
        std::count(reason.begin() + static_cast<std::ptrdiff_t>(first_end), reason.end(), '\n');
    Down(reason.substr(0, first_end) + ", and " + std::to_string(more) +
         (more == 1 ? " more fault" : " more faults") + " on the console; no plant is linked");
    Say(reason);
}

// "no reading: S01, S05; writing outputs refused: Illegal data address"
std::string LinkStatus::Troubles() const {
    std::string troubles;
    const auto add = [&troubles](const std::string& trouble) {
        troubles += (troubles.empty() ? "" : "; ") + trouble;
    };
    // While the read is refused, missing_ is out of date, so only the refusal is named.
    if (refused_[Index(Request::ReadSensors)].empty() && missing_.any()) {
        std::string names;
        for (std::size_t s = 0; s < missing_.size(); ++s)
            if (missing_[s]) names += (names.empty() ? "" : ", ") + SensorName(s);
        add("no reading: " + names);
    }
    for (std::size_t r = 0; r < kRequestCount; ++r)
        if (!refused_[r].empty()) add(std::string(kRequestNames[r]) + " refused: " + refused_[r]);
    return troubles;
}

void LinkStatus::Show(std::string line, bool alert) {
    if (line == line_ && alert == alert_) return;
    line_ = std::move(line);
    alert_ = alert;
    panels_.SetStatusLine(line_, alert);
}

void LinkStatus::Say(const std::string& line) const {
    // An empty std::function would throw when called.
    if (console_) console_(line);
}

}  // namespace plant
