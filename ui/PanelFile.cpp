/*
 * Turns a TOML panel file into a PanelFileDef, or into one error built from the faults gathered on
 * the way. ReadPanelFile loads and parses the text, then hands each panel table to ReadPanel,
 * which hands each control table to ReadControl. They share one fault list and mostly read on
 * after a fault, so that a single run can report several. A static table of control kinds decides
 * which types, keys and callbacks a control may have. Constants are unique across the whole file,
 * control numbers only within their panel.
 */
#include "ui/PanelFile.h"

#include <toml++/toml.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "ui/DataFile.h"
#include "ui/TomlFields.h"

namespace ui {
namespace {

// What one kind of control permits. ReadControl checks the type, keys and callback of a control
// against this row; the values of the fields are checked in its switch.
struct KindInfo {
    ControlKind kind;
    std::string_view name;
    std::vector<ValueType> types;
    std::vector<std::string_view> keys;  // beyond the common ones
    bool callback_allowed;
    // Set for buttons and timers. Numerics and switches may go without a callback, and the other
    // kinds may not have one.
    bool callback_required;
};

const std::vector<KindInfo>& Kinds() {
    using VT = ValueType;
    // Built on the first call and never changed, so pointers and references into it stay good. A
    // new kind needs a row here, or its name is refused in files and KindName answers "?".
    static const std::vector<KindInfo> kinds = {
        {ControlKind::Numeric,
         "numeric",
         {VT::Int, VT::Float, VT::Double},
         {"value", "min", "max", "step", "precision", "indicator", "secret"},
         true,
         false},
        {ControlKind::Switch, "switch", {VT::Int}, {"value", "on_text", "off_text"}, true, false},
        {ControlKind::Led, "led", {VT::Int}, {"value", "color"}, false, false},
        {ControlKind::Text, "text", {VT::Text}, {"value"}, false, false},
        {ControlKind::Button, "button", {VT::None}, {}, true, true},
        {ControlKind::Table,
         "table",
         {VT::Text},
         {"rows", "columns", "column_titles", "column_widths"},
         false,
         false},
        {ControlKind::StripChart,
         "stripchart",
         {VT::Double},
         {"traces", "trace_names", "trace_colors", "ymin", "ymax", "points_per_screen", "history"},
         false,
         false},
        {ControlKind::Timer, "timer", {VT::None}, {"interval", "enabled"}, true, true},
        {ControlKind::Frame, "frame", {VT::None}, {}, false, false},
    };
    return kinds;
}

constexpr std::array<std::string_view, 11> kCommonKeys = {"constant", "number", "kind",    "type",
                                                          "label",    "x",      "y",       "width",
                                                          "height",   "dimmed", "callback"};
constexpr std::array<std::string_view, 2> kTopKeys = {"format", "panel"};
constexpr std::array<std::string_view, 14> kPanelKeys = {
    "constant", "resource", "title", "width", "height",         "close_callback", "control",
    "x",        "y",        "color", "modal", "default_button", "alert",          "title_bar"};

// Takes "P_1" but neither "1P" nor an empty string. The casts matter because isalpha and isalnum
// are undefined for negative char values, which bytes beyond ASCII can be.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// "#rrggbb", as the front end draws it.
bool IsColor(std::string_view s) {
    // The length test comes first, so the later ones never touch an empty string. "#12aB9f"
    // passes, "#fff" fails on its length.
    return s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Returns false when the control cannot be told apart from others (no name,
// number, kind or type): then its number and callback are not checked.
bool ReadControl(const toml::table& t, ControlDef& c, TomlFaults& faults) {
    TomlFields r(t, faults, "control");
    c.line = r.Line();
    c.constant = r.Text("constant", true).value_or("");
    // Without a constant the messages further down could not say which control they mean.
    if (r.Failed()) return false;
    if (!IsIdentifier(c.constant)) r.Fail("constant '" + c.constant + "' is not a name");
    c.number = static_cast<int>(r.Int("number", true).value_or(0));
    const std::string kind = r.Text("kind", true).value_or("");
    const std::string type = r.Text("type", true).value_or("");
    // Waits until number, kind and type have all been read, so that faults in several of them are
    // reported together.
    if (r.Failed()) return false;

    const auto& kinds = Kinds();
    auto info =
        std::find_if(kinds.begin(), kinds.end(), [&](const KindInfo& k) { return k.name == kind; });
    if (info == kinds.end()) {
        r.Fail("unknown kind '" + kind + "' of " + c.constant);
        return false;
    }
    c.kind = info->kind;
    static const std::array<std::pair<std::string_view, ValueType>, 5> types = {
        {{"none", ValueType::None},
         {"int", ValueType::Int},
         {"float", ValueType::Float},
         {"double", ValueType::Double},
         {"text", ValueType::Text}}};
    auto vt = std::find_if(types.begin(), types.end(), [&](auto& p) { return p.first == type; });
    if (vt == types.end()) {
        r.Fail("unknown type '" + type + "' of " + c.constant);
        return false;
    }
    c.type = vt->second;
    // For example, a led of type "double" is refused here, since its row lists only Int.
    if (std::find(info->types.begin(), info->types.end(), c.type) == info->types.end()) {
        r.Fail("a " + kind + " cannot hold type '" + type + "' (" + c.constant + ")");
        return false;
    }

    // The permitted keys depend on the kind, so this can't be done before the kind is known.
    r.Keys({kCommonKeys, info->keys});
    c.label = r.Text("label").value_or("");
    // The fallback 0 of a required field only lets reading go on. The fault recorded for the
    // missing field already keeps the file from being accepted.
    c.x = static_cast<int>(r.Int("x", true).value_or(0));
    c.y = static_cast<int>(r.Int("y", true).value_or(0));
    c.width = static_cast<int>(r.Int("width", true).value_or(0));
    c.height = static_cast<int>(r.Int("height", true).value_or(0));
    c.dimmed = r.Bool("dimmed").value_or(false);
    c.callback = r.Text("callback").value_or("");
    // From here on a fault no longer ends the function: the control can be identified, so
    // ReadPanel still checks it for duplicates and an unknown callback.
    if (!c.callback.empty() && !info->callback_allowed)
        r.Fail("a " + kind + " takes no callback (" + c.constant + ")");
    if (c.callback.empty() && info->callback_required)
        r.Fail("missing field 'callback' in " + kind + " " + c.constant);

    switch (c.kind) {
        case ControlKind::Numeric:
            c.number_value = r.Real("value").value_or(0.0);
            // Both limits stay empty when the file leaves them out, rather than getting a default.
            c.min = r.Real("min");
            c.max = r.Real("max");
            c.step = r.Real("step").value_or(1.0);
            c.precision = static_cast<int>(r.Int("precision").value_or(1));
            c.indicator = r.Bool("indicator").value_or(false);
            c.secret = r.Bool("secret").value_or(false);
            // Equal limits pass, and a single limit has nothing to be compared with.
            if (c.min && c.max && *c.min > *c.max) r.Fail("min above max in " + c.constant);
            break;
        case ControlKind::Switch:
            c.number_value = r.Real("value").value_or(0.0);
            c.on_text = r.Text("on_text").value_or("ON");
            c.off_text = r.Text("off_text").value_or("OFF");
            break;
        case ControlKind::Led:
            c.number_value = r.Real("value").value_or(0.0);
            c.color = r.Text("color").value_or("green");
            // A led takes one of these four names, unlike a panel, whose color is written
            // "#rrggbb".
            if (c.color != "green" && c.color != "red" && c.color != "amber" && c.color != "blue")
                r.Fail("unknown color '" + c.color + "' of " + c.constant);
            break;
        case ControlKind::Text:
            c.text_value = r.Text("value").value_or("");
            break;
        case ControlKind::Table:
            c.rows = static_cast<int>(r.Int("rows", true).value_or(0));
            c.columns = static_cast<int>(r.Int("columns", true).value_or(0));
            c.column_titles = r.List<std::string>("column_titles");
            for (long long w : r.List<int64_t>("column_widths"))
                c.column_widths.push_back(static_cast<int>(w));
            // Missing rows would read as 0 and be out of range too, so the Failed test keeps that
            // to one message. At the upper limits a table has 10000 x 1000, or ten million, cells.
            if (!r.Failed() && (c.rows < 1 || c.columns < 1 || c.rows > 10000 || c.columns > 1000))
                r.Fail("table size out of range in " + c.constant);
            break;
        case ControlKind::StripChart:
            c.traces = static_cast<int>(r.Int("traces", true).value_or(0));
            c.trace_names = r.List<std::string>("trace_names");
            c.trace_colors = r.List<std::string>("trace_colors");
            c.ymin = r.Real("ymin").value_or(0.0);
            c.ymax = r.Real("ymax").value_or(100.0);
            c.points_per_screen = static_cast<int>(r.Int("points_per_screen").value_or(600));
            c.history = static_cast<int>(r.Int("history").value_or(3600));
            // The history bounds the points kept for each trace, so a chart holds at most 64 x
            // 1,000,000 of them. The default of 3600 lies within the range.
            if (!r.Failed() &&
                (c.traces < 1 || c.traces > 64 || c.history < 1 || c.history > 1'000'000))
                r.Fail("strip chart size out of range in " + c.constant);
            break;
        case ControlKind::Timer:
            c.interval = r.Real("interval").value_or(1.0);
            c.enabled = r.Bool("enabled").value_or(true);
            break;
        // Buttons and frames have no fields beyond the common ones.
        default:
            break;
    }
    return true;
}

// Returns false when the panel has a fault of its own, not of a control.
// `constants` takes the names of the panel and its controls.
bool ReadPanel(const toml::table& t, PanelDef& p, const CallbackKnown& known,
               std::set<std::string>& constants, TomlFaults& faults) {
    TomlFields r(t, faults, "panel");
    p.line = r.Line();
    r.Keys({kPanelKeys});
    p.constant = r.Text("constant", true).value_or("");
    p.resource = static_cast<int>(r.Int("resource", true).value_or(0));
    p.title = r.Text("title", true).value_or("");
    p.width = static_cast<int>(r.Int("width", true).value_or(0));
    p.height = static_cast<int>(r.Int("height", true).value_or(0));
    p.close_callback = r.Text("close_callback").value_or("");
    // The position is a pair: giving only x reports y as missing, and giving neither leaves both
    // at their defaults.
    if (t.get("x") != nullptr || t.get("y") != nullptr) {
        p.x = static_cast<int>(r.Int("x", true).value_or(0));
        p.y = static_cast<int>(r.Int("y", true).value_or(0));
    }
    p.color = r.Text("color").value_or("");
    p.modal = r.Bool("modal").value_or(false);
    p.alert = r.Bool("alert").value_or(false);
    p.title_bar = r.Bool("title_bar").value_or(true);
    // Only the name is taken here. It can be turned into a control number once the controls have
    // been read.
    const std::string defaultButton = r.Text("default_button").value_or("");
    if (!p.color.empty() && !IsColor(p.color))
        r.Fail("unknown color '" + p.color + "' of " + p.constant);
    // The type test avoids a second message when the constant is missing or is not a string.
    if (t["constant"].is_string() && !IsIdentifier(p.constant))
        r.Fail("constant '" + p.constant + "' is not a name");
    // An empty `known` turns the check of callback names off, here and for the controls.
    if (!p.close_callback.empty() && known && !known(p.close_callback))
        r.Fail("unknown callback '" + p.close_callback + "'");
    // Taken before the controls are read, because their faults go through the same reader and
    // would otherwise count against the panel.
    const bool sound = !r.Failed();
    // A repeated constant is reported without changing `sound`, so the panel's resource number
    // still gets its duplicate check.
    if (sound && !constants.insert(p.constant).second) r.Fail("duplicate constant " + p.constant);

    const toml::node* controls = t.get("control");
    const toml::array* list = controls != nullptr ? controls->as_array() : nullptr;
    // Leaving the key out is fine and gives a panel without controls. An empty array is a fault,
    // since toml++ does not count it as an array of tables.
    if (controls != nullptr && (list == nullptr || !list->is_array_of_tables())) {
        r.Fail(*controls, "'control' must be an array of tables ([[panel.control]])");
        list = nullptr;
    }
    static const toml::array kNoControls;
    // Starts afresh for each panel: two panels may both have a control 2, but not one panel twice.
    std::set<int> numbers;
    for (const toml::node& n : list != nullptr ? *list : kNoControls) {
        ControlDef c;
        // The array was checked to hold only tables, so as_table() is not null here. A control
        // that can't be identified is left out, its faults already recorded.
        if (!ReadControl(*n.as_table(), c, faults)) continue;
        if (!numbers.insert(c.number).second)
            r.Fail(n, "duplicate control number " + std::to_string(c.number) + " on " + p.constant +
                          " (" + c.constant + ")");
        if (!c.callback.empty() && known && !known(c.callback))
            r.Fail(n, "unknown callback '" + c.callback + "' on " + c.constant);
        if (!constants.insert(c.constant).second) r.Fail(n, "duplicate constant " + c.constant);
        p.controls.push_back(std::move(c));
    }
    // The constant must belong to a button of this same panel. What is stored is the button's
    // number.
    if (!defaultButton.empty()) {
        const auto button = std::find_if(p.controls.begin(), p.controls.end(), [&](auto& c) {
            return c.constant == defaultButton && c.kind == ControlKind::Button;
        });
        if (button != p.controls.end())
            p.default_button = button->number;
        else
            r.Fail("default_button '" + defaultButton + "' is no button of " + p.constant);
    }
    return sound;
}

}  // namespace

std::string_view KindName(ControlKind kind) {
    for (const auto& k : Kinds())
        if (k.kind == kind) return k.name;
    return "?";
}

std::string_view TypeName(ValueType type) {
    switch (type) {
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::Double:
            return "double";
        case ValueType::Text:
            return "text";
        case ValueType::None:
            break;
    }
    return "none";
}

// The pointer leads into `panels` and holds only while that vector is neither changed nor
// destroyed. Resource numbers are unique in a file that ReadPanelFile accepted, so the first match
// is the only one.
const PanelDef* PanelFileDef::FindPanel(int resource) const {
    for (const auto& p : panels)
        if (p.resource == resource) return &p;
    return nullptr;
}

Result<PanelFileDef> ReadPanelFile(const std::string& path, const CallbackKnown& known) {
    const Result<std::string> text = ReadDataFile(path, kPanelFileLimit);
    // The path is put in front here, whereas ParseToml is handed the path itself.
    if (!text) return Error{path + ": " + text.error().message};
    const Result<toml::table> parsed = ParseToml(text.value(), path);
    if (!parsed) return parsed.error();
    const toml::table& doc = parsed.value();
    TomlFaults faults(path);
    TomlFields top(doc, faults);
    top.Keys({kTopKeys});
    const toml::node* format = doc.get("format");
    // Only the integer 1 passes, not 1.0 or "1". A wrong format is recorded and the panels are
    // read all the same.
    if (format == nullptr || !format->is_integer() || format->as_integer()->get() != 1)
        faults.Add(format != nullptr ? *format : doc, "'format = 1' expected");
    const toml::node* panels = doc.get("panel");
    if (panels == nullptr || !panels->is_array_of_tables()) {
        // The fault points at the offending node, or at the whole document when the key is absent.
        faults.Add(panels != nullptr ? *panels : doc, "no [[panel]] tables");
        panels = nullptr;
    }

    PanelFileDef file;
    file.path = path;
    std::set<int> resources;
    std::set<std::string> constants;  // of panels and controls alike
    static const toml::array kNoPanels;
    for (const toml::node& n : panels != nullptr ? *panels->as_array() : kNoPanels) {
        PanelDef p;
        // A panel with a fault of its own is dropped before the resource check, so a number that
        // could not be read, held as 0, does not show up as a duplicate.
        if (!ReadPanel(*n.as_table(), p, known, constants, faults)) continue;
        if (!resources.insert(p.resource).second)
            top.Fail(n, "duplicate resource number " + std::to_string(p.resource));
        file.panels.push_back(std::move(p));
    }
    // One fault anywhere refuses the whole file, so callers never receive the placeholder values
    // or the gaps left by skipped controls.
    if (faults.Empty()) return file;
    return faults.ToError();
}

}  // namespace ui
