#pragma once

// The link's state as the operator sees it: one line on the main panel, and the
// same line on the console whenever it changes. While the link is down the
// line says since when, from the run-time's clock, and stands out.

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace plant {

class PanelIo;

class LinkStatus {
public:
    using Console = std::function<void(const std::string& line)>;
    static void WriteToStderr(const std::string& line);

    LinkStatus(PanelIo& panels, Console console);

    // What the link is ("simulated plant (seed 1)", "Modbus TCP host:502 unit 1").
    void Simulated(const std::string& what);
    void Connecting(const std::string& what);
    void Up();
    // The first failure sets the time since which the link is down; later ones
    // only change the reason.
    void Down(const std::string& reason);

    bool IsDown() const { return down_since_.has_value(); }
    const std::string& Line() const { return line_; }

private:
    void Set(std::string line);

    PanelIo& panels_;
    Console console_;
    std::string what_;
    std::optional<std::time_t> down_since_;
    std::string line_;
};

}  // namespace plant
