#pragma once

// The widget of one control: it fills the control's rectangle of the panel
// file, label included, and draws the control's state from the model.

#include <QWidget>

#include "ui/Model.h"

class QLabel;

namespace ui::qt {

class ControlWidget : public QWidget {
public:
    ControlWidget(const Panel& panel, const Control& control, QWidget* parent);

    const Control& Model() const { return *control_; }
    const ControlDef& Def() const { return *control_->def; }
    int PanelHandle() const { return panel_; }
    int Number() const { return control_->def->number; }

    // The model changed: draw it again.
    virtual void Refresh() = 0;
    virtual void RefreshDimmed() { setEnabled(!control_->dimmed); }
    virtual void RefreshAlert() {}
    virtual void CellChanged(int /*column*/, int /*row*/) {}
    virtual void Plotted() {}
    // The control without its label (for an image without the label).
    virtual QWidget* Body() { return this; }

protected:
    // A caption showing the control's label, or null when it has none.
    QLabel* MakeCaption(int pixels);
    // Width of the label's text at that size, 0 without a label.
    int CaptionWidth(int pixels) const;
    // Lays out the caption above the body, or beside it with the body
    // `bodyWidth` wide so that the fields of a column line up.
    void PlaceWithCaption(QLabel* caption, QWidget* body, bool above, int bodyWidth = 0);

private:
    int panel_;
    const Control* control_;
};

}  // namespace ui::qt
