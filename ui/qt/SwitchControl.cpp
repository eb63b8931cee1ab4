#include "ui/qt/SwitchControl.h"

#include <QLabel>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"
#include "ui/qt/OperatorInput.h"
#include "ui/qt/ToggleSwitch.h"

namespace ui::qt {

SwitchControl::SwitchControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent),
      switch_(new ToggleSwitch(FromModelText(control.def->off_text),
                               FromModelText(control.def->on_text), this)) {
    const ControlDef& d = Def();
    // One size for every switch's texts: the narrowest of the program's switches holds it.
    switch_->setFont(Look::Sized(std::min(11, d.height - 12)));
    const bool above = d.height >= 44;
    // The switch takes what the label leaves, within reason.
    const int body = std::clamp(d.width - CaptionWidth(13) - 6, std::min(56, d.width / 2), 110);
    PlaceWithCaption(MakeCaption(13), switch_, above, body);
    const int panelHandle = panel.handle;
    const int number = d.number;
    connect(switch_, &QAbstractButton::clicked, this, [this, panelHandle, number] {
        OperatorInput::Commit(panelHandle, number, Model().int_value != 0 ? 0.0 : 1.0);
        Refresh();
    });
    Refresh();
}

void SwitchControl::Refresh() { switch_->SetOn(Model().int_value != 0); }

QWidget* SwitchControl::Body() { return switch_; }

}  // namespace ui::qt
