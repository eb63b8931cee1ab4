#pragma once

// The link between the plant and the supervisor's raw-reading and output
// controls: the built-in simulated plant, or Modbus TCP when the link settings
// file says so. It reaches the panels only through the run-time, between
// callbacks, and never touches the system's data.

#include <memory>
#include <optional>

#include "plant/LinkContext.h"
#include "plant/LinkSettings.h"
#include "plant/PlantBackend.h"

namespace plant {

class PlantLink {
public:
    // A damaged settings file links no plant: the status line shows the link
    // down with the file's error, and the raw readings are never written.
    explicit PlantLink(const ui::Result<LinkSettings>& settings,
                       LinkStatus::Console console = LinkStatus::WriteToStderr);
    ~PlantLink();
    PlantLink(const PlantLink&) = delete;
    PlantLink& operator=(const PlantLink&) = delete;

    // Hooks the link to the run-time: it begins when the event loop starts
    // (the panels are loaded by then) and follows every timer tick.
    void Start();
    // Not while the loop runs: stops the back end's thread; the hooks left in
    // the run-time do nothing from then on.
    void Stop();

private:
    void Drive(bool tick);

    std::shared_ptr<LinkContext> link_;
    std::unique_ptr<PlantBackend> backend_;
    bool begun_ = false;
    bool stopped_ = false;
};

// The entry points of the program: Start after the callbacks are registered
// and before the system's main runs, Stop after it returns. The settings come
// from kLinkSettingsFile in the working directory, or are given as loaded.
void StartPlantLink();
void StartPlantLink(const ui::Result<LinkSettings>& settings);
void StopPlantLink();

}  // namespace plant
