#pragma once

// Reader and checker of the panel file ("Quelmara.uir"), a TOML document that
// defines every panel, control and timer of the program. See docs/panel-file.md.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Result.h"

namespace ui {

enum class ControlKind { Numeric, Switch, Led, Text, Button, Table, StripChart, Timer, Frame };
enum class ValueType { None, Int, Float, Double, Text };

std::string_view KindName(ControlKind kind);
std::string_view TypeName(ValueType type);

struct ControlDef {
    std::string constant;
    int number = 0;
    ControlKind kind = ControlKind::Frame;
    ValueType type = ValueType::None;
    std::string label;
    int x = 0, y = 0, width = 0, height = 0;
    bool dimmed = false;
    std::string callback;  // empty: none
    int line = 0;          // line in the panel file, for messages

    // Initial value: numbers for numeric/switch/led, text for text controls.
    double number_value = 0.0;
    std::string text_value;

    // numeric
    std::optional<double> min, max;
    double step = 1.0;
    int precision = 1;
    bool indicator = false;  // shows a value; the operator cannot change it
    bool secret = false;     // the value shows as dots, typed or stored

    // switch
    std::string on_text = "ON", off_text = "OFF";

    // led
    std::string color = "green";

    // table
    int rows = 0, columns = 0;
    std::vector<std::string> column_titles;
    std::vector<int> column_widths;

    // strip chart
    int traces = 0;
    std::vector<std::string> trace_names;
    std::vector<std::string> trace_colors;
    double ymin = 0.0, ymax = 100.0;
    int points_per_screen = 600;
    int history = 3600;

    // timer
    double interval = 1.0;
    bool enabled = true;
};

struct PanelDef {
    std::string constant;
    int resource = 0;
    std::string title;
    int width = 0, height = 0;
    std::string close_callback;  // empty: the window manager cannot close it
    std::optional<int> x, y;     // where its area opens on the screen; empty: over its parent
    std::string color;           // background; empty: the look's own
    bool modal = false;          // while shown, the window it belongs to takes no input
    bool alert = false;          // shown by the program on its own: never takes the keyboard
    bool title_bar = true;       // false: no title bar, so no minimise box (nor close box)
    std::optional<int> default_button;  // the button that Enter reaches once it is undimmed
    int line = 0;
    std::vector<ControlDef> controls;  // in file order
};

struct PanelFileDef {
    std::string path;
    std::vector<PanelDef> panels;  // in file order

    const PanelDef* FindPanel(int resource) const;
};

// Tells whether the program has a callback of this name.
using CallbackKnown = std::function<bool(std::string_view)>;

// The largest panel file read: many times the program's own.
inline constexpr std::size_t kPanelFileLimit = 4 << 20;

// Reads and checks the whole file. With `known` empty, callback names are not
// checked (the header generator runs before the program exists). The error
// names every fault found, one a line, each as "FILE:LINE:COLUMN: fault".
Result<PanelFileDef> ReadPanelFile(const std::string& path, const CallbackKnown& known = {});

}  // namespace ui
