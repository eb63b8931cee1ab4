#pragma once

// The link settings file: which plant to link to, and for Modbus TCP where it
// is, its register map and its timing.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plant/Measurement.h"
#include "plant/RegisterBlock.h"
#include "ui/Result.h"

namespace plant {

// Looked for in the working directory.
inline constexpr const char* kLinkSettingsFile = "Qmlink.toml";

// Where a value stands in the settings file, for a fault found only once the
// panels are loaded.
struct SettingPlace {
    std::uint32_t line = 0, column = 0;
};

struct SimulatedSettings {
    std::uint64_t seed = 1;
};

struct ModbusSettings {
    std::string host;
    int port = 502;
    int unit_id = 1;
    RegisterBlock readings{RegisterTable::Input, 0, 0.1, 0.0, true};    // S01..S12, deg F
    RegisterBlock outputs{RegisterTable::Holding, 0, 0.1, 0.0, false};  // tanks 1..6, percent
    // A reading is a measurement only within these bounds (deg F; unset: the
    // raw-reading control's range) and when its count is not the fault code.
    std::optional<double> reading_min;
    std::optional<double> reading_max;
    // The file and where it gives each bound, for the faults that ReadingRange finds.
    std::string source;
    SettingPlace reading_min_at, reading_max_at;
    std::uint16_t fault_code = 0x8000;
    std::chrono::milliseconds poll_period{500};
    std::chrono::milliseconds connect_timeout{2000};
    std::chrono::milliseconds response_timeout{1000};
    std::chrono::milliseconds reconnect_delay_min{500};
    // Low enough that a plant that is back is found within about 2 s.
    std::chrono::milliseconds reconnect_delay_max{2000};
    // How long a tank in automatic holds its output while its controlled
    // sensor has no reading, before it takes it to 0 %; unset: the control's own.
    std::optional<std::chrono::milliseconds> ride_through;
    // A holding register the link writes a counter to after the outputs on
    // every poll, for a watchdog in the plant; none when unset.
    std::optional<int> heartbeat;

    // "Modbus TCP 10.0.0.5:502 unit 1", for the status line.
    std::string Describe() const;
};

struct LinkSettings {
    std::variant<SimulatedSettings, ModbusSettings> link;
};

// The valid range of a sensor's readings, from the settings' bounds and its
// raw-reading control's range `raw`: a bound not given is the control's own. A
// bound outside the control's range, or a range left empty, is a fault of the file.
ui::Result<ReadingLimits> ReadingRange(const ModbusSettings& settings, const ReadingLimits& raw);

// `source` names the text in error messages, which name every fault found, one
// a line, each as "Qmlink.toml:LINE:COLUMN: fault".
ui::Result<LinkSettings> ParseLinkSettings(std::string_view text, const std::string& source);
// A missing file means the simulated plant; a file that cannot be read or
// parsed, or that holds anything unknown or out of range, is an error.
ui::Result<LinkSettings> LoadLinkSettings(const std::string& path);

}  // namespace plant
