#pragma once

// The Qt front end: a window for every loaded panel and a widget for every
// drawn control, kept up to date from the model's notifications. The main
// panel (parent 0) is the top-level window; the others are windows over it.

#include <memory>
#include <vector>

#include "ui/Model.h"

namespace ui::qt {

class ControlWidget;
class PanelWindow;

class FrontEnd final : public ModelObserver {
public:
    FrontEnd();
    ~FrontEnd() override;
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    PanelWindow* Window(int panel) const;
    ControlWidget* Find(int panel, int control) const;

    void PanelLoaded(const Panel& panel) override;
    void PanelShown(const Panel& panel, bool shown) override;
    void ValueChanged(const Panel& panel, const Control& control) override;
    void DimmedChanged(const Panel& panel, const Control& control) override;
    void AlertChanged(const Panel& panel, const Control& control) override;
    void CellChanged(const Panel& panel, const Control& control, int column, int row) override;
    void ChartPlotted(const Panel& panel, const Control& control) override;

private:
    std::vector<std::unique_ptr<PanelWindow>> windows_;  // in load order
    std::vector<bool> placed_;                           // shown once already
};

}  // namespace ui::qt
