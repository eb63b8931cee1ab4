/*
 * Finds the link's controls once, and afterwards moves values by the panel handles and control
 * numbers kept from that search. Bind has to return true first: until then writes do nothing and
 * ReadOutputs returns nothing.
 */
#include "plant/PanelIo.h"

#include <cstdio>
#include <string>

#include "ui/Engine.h"

namespace plant {
namespace {

constexpr const char* kConfigPanel = "CONFIGPANEL";
constexpr const char* kMainPanel = "MAINPANEL";
constexpr const char* kStatusLine = "MAINPANEL_LINKSTATUS";

// For example, "CONFIGPANEL_RAW_S%02d" with 3 gives "CONFIGPANEL_RAW_S03"; text beyond 63
// characters is cut.
std::string Numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

ui::Result<bool> PanelIo::Bind() {
    ui::Engine& e = ui::Engine::Get();
    ui::Panel* config = e.FindPanelByConstant(kConfigPanel);
    ui::Panel* main = e.FindPanelByConstant(kMainPanel);
    // Not an error, so the caller can try Bind again on a later tick.
    if (config == nullptr || main == nullptr) return false;
    auto find = [](ui::Panel& panel, const std::string& constant) -> std::optional<Place> {
        const ui::Control* c = panel.FindByConstant(constant);
        if (c == nullptr) return std::nullopt;
        return Place{panel.handle, c->def->number};
    };
    for (int s = 0; s < kSensorCount; ++s) {
        const std::string name = Numbered("CONFIGPANEL_RAW_S%02d", s + 1);
        const std::optional<Place> p = find(*config, name);
        if (!p) return ui::Error{"the panel file has no control " + name};
        raw_[static_cast<std::size_t>(s)] = *p;
        const ui::ControlDef& d = *config->Find(p->control)->def;
        ReadingLimits& range = raw_range_[static_cast<std::size_t>(s)];
        // A bound the panel file leaves out keeps the ReadingLimits default.
        if (d.min) range.min = *d.min;
        if (d.max) range.max = *d.max;
    }
    for (int t = 0; t < kTankCount; ++t) {
        const std::string name = Numbered("MAINPANEL_OUTPUT_T%d", t + 1);
        const std::optional<Place> p = find(*main, name);
        if (!p) return ui::Error{"the panel file has no control " + name};
        output_[static_cast<std::size_t>(t)] = *p;
    }
    // May be empty without failing Bind; SetStatusLine checks for that.
    status_ = find(*main, kStatusLine);
    // Set last, so a Bind that failed on a missing control leaves the object unbound even with
    // some places already filled in.
    bound_ = true;
    return true;
}

void PanelIo::WriteReadings(const Readings& readings_f) {
    if (!bound_) return;
    for (std::size_t s = 0; s < raw_.size(); ++s)
        ui::SetCtrlVal(raw_[s].panel, raw_[s].control, readings_f[s]);
}

void PanelIo::WriteNoReadings() {
    Readings none{};
    none.fill(kNoReading);
    WriteReadings(none);
}

// at() throws for a sensor outside 0 to 11.
ReadingLimits PanelIo::RawRange(std::size_t sensor) const { return raw_range_.at(sensor); }

std::optional<Outputs> PanelIo::ReadOutputs() const {
    if (!bound_) return std::nullopt;
    Outputs percent{};
    for (std::size_t t = 0; t < output_.size(); ++t) {
        float value = 0.0f;
        // One failed read drops the whole set, so a caller gets all six outputs or none.
        if (ui::GetCtrlVal(output_[t].panel, output_[t].control, value) != 0) return std::nullopt;
        percent[t] = value;
    }
    return percent;
}

void PanelIo::SetStatusLine(std::string_view text, bool alert) {
    if (!bound_ || !status_) return;
    ui::SetCtrlVal(status_->panel, status_->control, text);
    ui::SetCtrlAttribute(status_->panel, status_->control, ui::ATTR_ALERT, alert ? 1 : 0);
}

}  // namespace plant
