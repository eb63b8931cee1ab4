// The program's panels read as one display: every label of one role, on any
// panel, in one font size.

#include <QLabel>
#include <QPushButton>
#include <map>
#include <set>
#include <string>

#include "core/Quelmara.h"
#include "tests/qt/QtProgramFixture.h"
#include "ui/qt/ButtonControl.h"
#include "ui/qt/LedControl.h"
#include "ui/qt/ModelText.h"
#include "ui/qt/SwitchControl.h"
#include "ui/qt/ToggleSwitch.h"

namespace {

using namespace qt_testing;

using LabelFontTest = QtProgramFixture;

// No size is written down here: the sizes are read from the built widgets and compared only with
// each other, so changing a whole role's size passes while one differing label fails.
TEST_F(LabelFontTest, EveryLabelOfARoleHasOneSizeOnEveryPanel) {
    // role -> pixel size -> the labels drawn at it
    std::map<std::string, std::map<int, std::set<std::string>>> sizes;
    for (const auto& panel : ui::Engine::Get().Panels()) {
        for (const ui::Control& control : panel->controls) {
            ui::qt::ControlWidget* w = front->Find(panel->handle, control.def->number);
            const std::string& label = control.def->label;
            // The null check must come before findChildren below, which is called through w.
            if (w == nullptr || label.empty()) continue;
            if (auto* lamp = dynamic_cast<ui::qt::LedControl*>(w))
                sizes["lamp"][lamp->LabelFont().pixelSize()].insert(label);
            else if (auto* toggle = dynamic_cast<ui::qt::SwitchControl*>(w))
                sizes["switch"][toggle->Switch()->TextFont().pixelSize()].insert(
                    control.def->off_text + "/" + control.def->on_text + " of " + label);
            else if (auto* button = dynamic_cast<ui::qt::ButtonControl*>(w))
                sizes["button"][button->Body()->font().pixelSize()].insert(label);
            // This runs for lamps, switches and buttons too, so one control can count under two
            // roles. Captions are filed under the control's label, not the QLabel's own text.
            for (auto* caption : w->findChildren<QLabel*>())
                if (caption->property("role") == "caption")
                    sizes["caption"][caption->font().pixelSize()].insert(label);
        }
    }
    for (const char* role : {"caption", "lamp", "switch", "button"}) {
        // A role that no widget matched gets an empty map from operator[]; the assert then ends
        // the test, leaving later roles unchecked.
        ASSERT_FALSE(sizes[role].empty()) << role;
        std::string found;
        for (const auto& [pixels, labels] : sizes[role]) {
            found += "\n  " + std::to_string(pixels) + " px:";
            for (const std::string& l : labels) found += " \"" + l + "\"";
        }
        // Each key is one size: captions at 14 and 15 px would give 2 and fail, with both groups
        // listed in the message.
        EXPECT_EQ(sizes[role].size(), 1u) << role << found;
    }
}

}  // namespace
