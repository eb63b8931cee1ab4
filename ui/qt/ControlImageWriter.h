#pragma once

// Writes the image of a control (the table, with its label) as a 24-bit BMP
// at the control's displayed size. It draws the front end's own widget when
// there is one, shown or hidden; without a front end (the scenario runner) it
// builds the widget from the model alone.

#include "ui/Services.h"

class QImage;

namespace ui::qt {

class FrontEnd;

class ControlImageWriter final : public ImageService {
public:
    explicit ControlImageWriter(FrontEnd* front = nullptr) : front_(front) {}

    Result<void> WriteControlImage(const Panel& panel, const Control& control, bool withLabel,
                                   const std::string& path) override;

    // The picture alone, for tests.
    QImage Render(const Panel& panel, const Control& control, bool withLabel) const;

private:
    FrontEnd* front_;
};

}  // namespace ui::qt
