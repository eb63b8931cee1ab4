#pragma once

// The Qt front end: a window for every loaded panel and a widget for every
// drawn control, kept up to date from the model's notifications. The main
// panel (parent 0) is the top-level window; the others are windows over it.
// While the driver dispatches (a timer round, work posted from the plant
// link), the widgets wait: the front end notes which controls changed and
// draws them in one queued pass once the dispatch is over, so that the
// callbacks of a round never wait on widget work. The model stays the truth.

#include <QObject>
#include <QPoint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ui/Model.h"

namespace ui::qt {

class ControlWidget;
class PanelWindow;
class BlockedCloseRequests;

class FrontEnd final : public ModelObserver {
public:
    FrontEnd();
    ~FrontEnd() override;
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    PanelWindow* Window(int panel) const;
    ControlWidget* Find(int panel, int control) const;
    // The window of that native id, if a modal panel over it blocks it.
    PanelWindow* Blocked(unsigned long native) const;

    void PanelLoaded(const Panel& panel) override;
    void PanelShown(const Panel& panel, bool shown) override;
    void ValueChanged(const Panel& panel, const Control& control) override;
    void DimmedChanged(const Panel& panel, const Control& control) override;
    void AlertChanged(const Panel& panel, const Control& control) override;
    void CellChanged(const Panel& panel, const Control& control, int column, int row) override;
    void ChartPlotted(const Panel& panel, const Control& control) override;

    // Draws every change noted during a dispatch now (before an image of a
    // control is taken, or a window is shown).
    void Flush();

    // Marks a driver dispatch for as long as it lives: model changes wait for
    // the queued pass instead of being drawn at once.
    class Hold {
    public:
        Hold() { ++holds_; }
        ~Hold() { --holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

private:
    struct Pending {
        int panel = 0;
        int control = 0;
        bool value = false;
        bool alert = false;
        std::vector<std::pair<int, int>> cells;  // column, row
    };
    // The control's entry in the queue, made (and the pass queued) if need be.
    Pending& Note(const Panel& panel, const Control& control);

    static inline int holds_ = 0;

    std::vector<std::unique_ptr<PanelWindow>> windows_;  // in load order
    struct Placement {
        bool placed = false;  // shown once already
        QPoint offset;        // from the main panel's area, as it was when last hidden
    };
    std::vector<Placement> placement_;
    std::vector<Pending> pending_;  // in order of the first change
    std::map<std::pair<int, int>, std::size_t> pending_at_;
    QObject queue_;  // the queued pass dies with the front end
    std::unique_ptr<BlockedCloseRequests> close_requests_;
};

}  // namespace ui::qt
