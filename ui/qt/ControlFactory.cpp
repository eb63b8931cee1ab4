/*
 * Turns a control's kind into the widget class that draws it and hands the panel, control and
 * parent through unchanged. With a null parent the caller owns the result and must delete it.
 */
#include "ui/qt/ControlFactory.h"

#include "ui/qt/ButtonControl.h"
#include "ui/qt/ChartControl.h"
#include "ui/qt/FrameControl.h"
#include "ui/qt/LedControl.h"
#include "ui/qt/NumericControl.h"
#include "ui/qt/SwitchControl.h"
#include "ui/qt/TableControl.h"
#include "ui/qt/TextControl.h"

namespace ui::qt {

ControlWidget* MakeControlWidget(const Panel& panel, const Control& control, QWidget* parent) {
    switch (control.def->kind) {
        case ControlKind::Numeric:
            return new NumericControl(panel, control, parent);
        case ControlKind::Switch:
            return new SwitchControl(panel, control, parent);
        case ControlKind::Led:
            return new LedControl(panel, control, parent);
        case ControlKind::Text:
            return new TextControl(panel, control, parent);
        case ControlKind::Button:
            return new ButtonControl(panel, control, parent);
        case ControlKind::Table:
            return new TableControl(panel, control, parent);
        case ControlKind::StripChart:
            return new ChartControl(panel, control, parent);
        case ControlKind::Frame:
            return new FrameControl(panel, control, parent);
        // A timer gives null, so callers test the result before using it.
        case ControlKind::Timer:
            return nullptr;
    }
    // Reached only by a kind outside the cases; with no default in the switch, a compiler can warn
    // about an enumerator added later.
    return nullptr;
}

}  // namespace ui::qt
