#pragma once

// Message popups as modal message boxes. The box runs a nested event loop in
// which the timers keep ticking, so the plant stays controlled meanwhile.

#include "ui/Services.h"

namespace ui::qt {

class QtPopups final : public PopupService {
public:
    void Show(std::string_view title, std::string_view message) override;
    int Shown() const { return shown_; }

private:
    int shown_ = 0;
};

}  // namespace ui::qt
