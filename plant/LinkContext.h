#pragma once

// What a back end reaches of the supervisor: the link's controls, its status
// line, and a way to hand work from its own thread to the loop's.

#include <atomic>
#include <functional>
#include <memory>

#include "plant/LinkStatus.h"
#include "plant/PanelIo.h"

namespace plant {

class LinkContext : public std::enable_shared_from_this<LinkContext> {
public:
    explicit LinkContext(LinkStatus::Console console) : status_(panels_, std::move(console)) {}

    // Loop's thread only.
    PanelIo& Panels() { return panels_; }
    LinkStatus& Status() { return status_; }

    // From any thread: runs `work` on the loop's thread between callbacks,
    // unless the link has been closed by then.
    void Post(std::function<void(LinkContext&)> work);
    void Close() { open_ = false; }
    bool Open() const { return open_; }

private:
    PanelIo panels_;
    LinkStatus status_;
    std::atomic<bool> open_{true};
};

}  // namespace plant
