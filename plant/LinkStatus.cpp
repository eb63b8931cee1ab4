/*
 * Builds the status line from the link's name and the time it went down. Connecting stores the
 * name for later calls of Up and Down; Down leaves it out while it is empty.
 */
#include "plant/LinkStatus.h"

#include <iostream>

#include "plant/PanelIo.h"
#include "ui/Runtime.h"

namespace plant {

void LinkStatus::WriteToStderr(const std::string& line) { std::cerr << line << std::endl; }

LinkStatus::LinkStatus(PanelIo& panels, Console console)
    : panels_(panels), console_(std::move(console)) {}

void LinkStatus::Simulated(const std::string& what) {
    what_ = what;
    down_since_.reset();
    Set("Plant link: " + what);
}

void LinkStatus::Connecting(const std::string& what) {
    what_ = what;
    down_since_.reset();
    Set("Plant link: " + what + ", connecting");
}

void LinkStatus::Up() {
    down_since_.reset();
    Set("Plant link: " + what_);
}

void LinkStatus::Down(const std::string& reason) {
    if (!down_since_) down_since_ = ui::CurrentTime();
    std::string since = ui::AscTime(*down_since_);
    // A newline at the end, as asctime gives, would split the status line.
    if (!since.empty() && since.back() == '\n') since.pop_back();
    Set("Plant link DOWN since " + since + " (" + (what_.empty() ? "" : what_ + ": ") + reason +
        ")");
}

void LinkStatus::Set(std::string line) {
    // Repeated failures with the same reason stop here. Callers update down_since_ first, because
    // IsDown is read below.
    if (line == line_) return;
    line_ = std::move(line);
    panels_.SetStatusLine(line_, IsDown());
    if (console_) console_(line_);
}

}  // namespace plant
