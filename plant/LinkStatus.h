#pragma once

// The link's state as the operator sees it: one line on the main panel, and on
// the console each change of the link's state, of a sensor's reading and of a
// request the device refuses. While the link is down the line says since when,
// from the run-time's clock, and stands out; while it is up it stands out when
// a sensor has no reading or the device refuses a request.

#include <array>
#include <bitset>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "plant/ThermalModel.h"

namespace plant {

class PanelIo;

// The requests of a poll, in the order a poll makes them.
enum class Request { ReadSensors, WriteOutputs, WriteHeartbeat };
inline constexpr std::size_t kRequestCount = 3;
constexpr std::size_t Index(Request r) { return static_cast<std::size_t>(r); }

// What the device answered to one poll on a connection that works.
struct PollAnswer {
    Readings readings_f{};  // NaN: no reading
    // By request: the device's reason when it refused it, empty when it took it,
    // unset when the poll did not make it.
    std::array<std::optional<std::string>, kRequestCount> refused;
};

class LinkStatus {
public:
    using Console = std::function<void(const std::string& line)>;
    static void WriteToStderr(const std::string& line);

    LinkStatus(PanelIo& panels, Console console);

    // What the link is ("simulated plant (seed 1)", "Modbus TCP host:502 unit 1").
    void Simulated(const std::string& what);
    void Connecting(const std::string& what);
    // A poll was answered: the link is up.
    void Answered(const PollAnswer& answer);
    // The first failure sets the time since which the link is down; later ones
    // only change the reason.
    void Down(const std::string& reason);
    // Settings that link no plant: down for good. The line has room for one
    // fault of several; the console gets them all.
    void Unlinked(const std::string& reason);

    bool IsDown() const { return down_since_.has_value(); }
    const std::string& Line() const { return line_; }

private:
    void Show(std::string line, bool alert);
    void Say(const std::string& line) const;
    std::string Troubles() const;

    PanelIo& panels_;
    Console console_;
    std::string what_;
    bool up_ = false;
    std::optional<std::time_t> down_since_;
    // As the last answer said them: unknown sensors count as reading.
    std::bitset<kSensorCount> missing_;
    std::array<std::string, kRequestCount> refused_;
    std::string line_;
    bool alert_ = false;
};

}  // namespace plant
