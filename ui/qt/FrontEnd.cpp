#include "ui/qt/FrontEnd.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QScreen>
#include <algorithm>

#include "ui/Engine.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/PanelWindow.h"

namespace ui::qt {

FrontEnd::FrontEnd() { Engine::Get().AddObserver(this); }

FrontEnd::~FrontEnd() {
    Engine::Get().RemoveObserver(this);
    // Windows over the main one go first: their parent would delete them.
    while (!windows_.empty()) windows_.pop_back();
}

PanelWindow* FrontEnd::Window(int panel) const {
    for (const auto& w : windows_)
        if (w && w->Handle() == panel) return w.get();
    return nullptr;
}

ControlWidget* FrontEnd::Find(int panel, int control) const {
    PanelWindow* w = Window(panel);
    return w != nullptr ? w->Find(control) : nullptr;
}

void FrontEnd::PanelLoaded(const Panel& panel) {
    PanelWindow* over = panel.parent != 0 ? Window(panel.parent) : nullptr;
    windows_.push_back(std::make_unique<PanelWindow>(panel, over));
    placed_.push_back(false);
}

void FrontEnd::PanelShown(const Panel& panel, bool shown) {
    PanelWindow* w = Window(panel.handle);
    if (w == nullptr) return;
    if (!shown) {
        w->hide();
        return;
    }
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        if (windows_[i].get() != w || placed_[i]) continue;
        placed_[i] = true;
        // The first time: centred over the window it belongs to.
        if (auto* over = w->parentWidget(); over != nullptr && over->isVisible()) {
            QPoint at = over->frameGeometry().center() - QPoint(w->width() / 2, w->height() / 2);
            // Whole on the screen where it fits (move() places the frame, title bar included).
            if (const QScreen* screen = over->screen()) {
                const QRect room = screen->availableGeometry();
                at.setX(std::clamp(at.x(), room.left(),
                                   std::max(room.left(), room.right() - w->width())));
                at.setY(std::clamp(at.y(), room.top(),
                                   std::max(room.top(), room.bottom() - w->height())));
            }
            w->move(at);
        }
    }
    // A window shown again (the alarm panels, every control tick) only comes
    // to the top. A newly shown one takes the keyboard, unless the operator is
    // typing into a field: taking the focus from it would commit a half-typed value.
    const bool wasVisible = w->isVisible();
    const bool typing = qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget()) != nullptr;
    const bool activate = !wasVisible && !typing;
    w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    w->show();
    w->raise();
    if (activate) w->activateWindow();
}

void FrontEnd::ValueChanged(const Panel& panel, const Control& control) {
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->Refresh();
}

void FrontEnd::DimmedChanged(const Panel& panel, const Control& control) {
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->RefreshDimmed();
}

void FrontEnd::AlertChanged(const Panel& panel, const Control& control) {
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->RefreshAlert();
}

void FrontEnd::CellChanged(const Panel& panel, const Control& control, int column, int row) {
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->CellChanged(column, row);
}

void FrontEnd::ChartPlotted(const Panel& panel, const Control& control) {
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->Plotted();
}

}  // namespace ui::qt
