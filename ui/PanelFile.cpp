#include "ui/PanelFile.h"

#include <toml++/toml.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <span>

#include "ui/DataFile.h"

namespace ui {
namespace {

struct KindInfo {
    ControlKind kind;
    std::string_view name;
    std::vector<ValueType> types;
    std::vector<std::string_view> keys;  // beyond the common ones
    bool callback_allowed;
    bool callback_required;
};

const std::vector<KindInfo>& Kinds() {
    using VT = ValueType;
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
constexpr std::array<std::string_view, 14> kPanelKeys = {
    "constant", "resource", "title", "width", "height",         "close_callback", "control",
    "x",        "y",        "color", "modal", "default_button", "alert",          "title_bar"};

struct Fault {
    toml::source_position at;
    std::string text;
};
using Faults = std::vector<Fault>;

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// "#rrggbb", as the front end draws it.
bool IsColor(std::string_view s) {
    return s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

toml::source_position Where(const toml::node& n) { return n.source().begin; }
constexpr toml::source_position kFirstLine{1, 1};

// "FILE:LINE:COLUMN: ", the start of every message.
std::string At(const std::string& path, const toml::source_position& at) {
    return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
}
int LineOf(const toml::node& n) { return static_cast<int>(Where(n).line); }

// Reads the fields of one table, adding every fault to `faults`.
class Reader {
public:
    Reader(const toml::table& t, std::string_view what, Faults& faults)
        : table_(t), what_(what), faults_(faults), first_(faults.size()) {}

    int Line() const { return LineOf(table_); }
    // Whether this table has a fault so far.
    bool Failed() const { return faults_.size() > first_; }

    void Keys(std::initializer_list<std::span<const std::string_view>> allowed) {
        for (auto&& [key, node] : table_) {
            bool ok = false;
            for (auto list : allowed)
                ok = ok || std::find(list.begin(), list.end(), key.str()) != list.end();
            if (!ok)
                Fail(key.source().begin,
                     "unknown key '" + std::string(key.str()) + "' in " + what_);
        }
    }

    std::string Text(std::string_view key, bool required, std::string fallback = {}) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) {
            if (required) Missing(key);
            return fallback;
        }
        if (auto v = n->value<std::string>()) return *v;
        Fail(*n, "'" + std::string(key) + "' must be a text");
        return fallback;
    }

    long long Int(std::string_view key, bool required, long long fallback = 0) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) {
            if (required) Missing(key);
            return fallback;
        }
        if (n->is_integer()) return n->as_integer()->get();
        Fail(*n, "'" + std::string(key) + "' must be an integer");
        return fallback;
    }

    std::optional<double> Real(std::string_view key) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) return std::nullopt;
        if (n->is_integer()) return static_cast<double>(n->as_integer()->get());
        if (n->is_floating_point()) return n->as_floating_point()->get();
        Fail(*n, "'" + std::string(key) + "' must be a number");
        return std::nullopt;
    }

    bool Bool(std::string_view key, bool fallback) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) return fallback;
        if (n->is_boolean()) return n->as_boolean()->get();
        Fail(*n, "'" + std::string(key) + "' must be true or false");
        return fallback;
    }

    template <typename T>
    std::vector<T> List(std::string_view key) {
        std::vector<T> out;
        const toml::node* n = table_.get(key);
        if (n == nullptr) return out;
        const toml::array* a = n->as_array();
        if (a == nullptr) {
            Fail(*n, "'" + std::string(key) + "' must be an array");
            return out;
        }
        for (const toml::node& e : *a) {
            if (auto v = e.value<T>()) {
                out.push_back(*v);
            } else {
                Fail(e, "wrong element type in '" + std::string(key) + "'");
                break;
            }
        }
        return out;
    }

    void Fail(const toml::source_position& at, std::string text) {
        faults_.push_back(Fault{at, std::move(text)});
    }
    void Fail(const toml::node& at, std::string text) { Fail(Where(at), std::move(text)); }
    // A fault of the table as a whole.
    void Fail(std::string text) { Fail(table_, std::move(text)); }

private:
    void Missing(std::string_view key) {
        Fail("missing field '" + std::string(key) + "' in " + what_);
    }

    const toml::table& table_;
    std::string what_;
    Faults& faults_;
    std::size_t first_;
};

// Returns false when the control cannot be told apart from others (no name,
// number, kind or type): then its number and callback are not checked.
bool ReadControl(const toml::table& t, ControlDef& c, Faults& faults) {
    Reader r(t, "control", faults);
    c.line = r.Line();
    c.constant = r.Text("constant", true);
    if (r.Failed()) return false;
    if (!IsIdentifier(c.constant)) r.Fail("constant '" + c.constant + "' is not a name");
    c.number = static_cast<int>(r.Int("number", true));
    const std::string kind = r.Text("kind", true);
    const std::string type = r.Text("type", true);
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
    if (std::find(info->types.begin(), info->types.end(), c.type) == info->types.end()) {
        r.Fail("a " + kind + " cannot hold type '" + type + "' (" + c.constant + ")");
        return false;
    }

    r.Keys({std::span<const std::string_view>(kCommonKeys),
            std::span<const std::string_view>(info->keys)});
    c.label = r.Text("label", false);
    c.x = static_cast<int>(r.Int("x", true));
    c.y = static_cast<int>(r.Int("y", true));
    c.width = static_cast<int>(r.Int("width", true));
    c.height = static_cast<int>(r.Int("height", true));
    c.dimmed = r.Bool("dimmed", false);
    c.callback = r.Text("callback", false);
    if (!c.callback.empty() && !info->callback_allowed)
        r.Fail("a " + kind + " takes no callback (" + c.constant + ")");
    if (c.callback.empty() && info->callback_required)
        r.Fail("missing field 'callback' in " + kind + " " + c.constant);

    switch (c.kind) {
        case ControlKind::Numeric:
            c.number_value = r.Real("value").value_or(0.0);
            c.min = r.Real("min");
            c.max = r.Real("max");
            c.step = r.Real("step").value_or(1.0);
            c.precision = static_cast<int>(r.Int("precision", false, 1));
            c.indicator = r.Bool("indicator", false);
            c.secret = r.Bool("secret", false);
            if (c.min && c.max && *c.min > *c.max) r.Fail("min above max in " + c.constant);
            break;
        case ControlKind::Switch:
            c.number_value = r.Real("value").value_or(0.0);
            c.on_text = r.Text("on_text", false, "ON");
            c.off_text = r.Text("off_text", false, "OFF");
            break;
        case ControlKind::Led:
            c.number_value = r.Real("value").value_or(0.0);
            c.color = r.Text("color", false, "green");
            if (c.color != "green" && c.color != "red" && c.color != "amber" && c.color != "blue")
                r.Fail("unknown color '" + c.color + "' of " + c.constant);
            break;
        case ControlKind::Text:
            c.text_value = r.Text("value", false);
            break;
        case ControlKind::Table:
            c.rows = static_cast<int>(r.Int("rows", true));
            c.columns = static_cast<int>(r.Int("columns", true));
            c.column_titles = r.List<std::string>("column_titles");
            for (long long w : r.List<int64_t>("column_widths"))
                c.column_widths.push_back(static_cast<int>(w));
            if (!r.Failed() && (c.rows < 1 || c.columns < 1 || c.rows > 10000 || c.columns > 1000))
                r.Fail("table size out of range in " + c.constant);
            break;
        case ControlKind::StripChart:
            c.traces = static_cast<int>(r.Int("traces", true));
            c.trace_names = r.List<std::string>("trace_names");
            c.trace_colors = r.List<std::string>("trace_colors");
            c.ymin = r.Real("ymin").value_or(0.0);
            c.ymax = r.Real("ymax").value_or(100.0);
            c.points_per_screen = static_cast<int>(r.Int("points_per_screen", false, 600));
            c.history = static_cast<int>(r.Int("history", false, 3600));
            if (!r.Failed() &&
                (c.traces < 1 || c.traces > 64 || c.history < 1 || c.history > 1'000'000))
                r.Fail("strip chart size out of range in " + c.constant);
            break;
        case ControlKind::Timer:
            c.interval = r.Real("interval").value_or(1.0);
            c.enabled = r.Bool("enabled", true);
            break;
        default:
            break;
    }
    return true;
}

// Returns false when the panel has a fault of its own, not of a control.
// `constants` takes the names of the panel and its controls.
bool ReadPanel(const toml::table& t, PanelDef& p, const CallbackKnown& known,
               std::set<std::string>& constants, Faults& faults) {
    Reader r(t, "panel", faults);
    p.line = r.Line();
    r.Keys({std::span<const std::string_view>(kPanelKeys)});
    p.constant = r.Text("constant", true);
    p.resource = static_cast<int>(r.Int("resource", true));
    p.title = r.Text("title", true);
    p.width = static_cast<int>(r.Int("width", true));
    p.height = static_cast<int>(r.Int("height", true));
    p.close_callback = r.Text("close_callback", false);
    if (t.get("x") != nullptr || t.get("y") != nullptr) {
        p.x = static_cast<int>(r.Int("x", true));
        p.y = static_cast<int>(r.Int("y", true));
    }
    p.color = r.Text("color", false);
    p.modal = r.Bool("modal", false);
    p.alert = r.Bool("alert", false);
    p.title_bar = r.Bool("title_bar", true);
    const std::string defaultButton = r.Text("default_button", false);
    if (!p.color.empty() && !IsColor(p.color))
        r.Fail("unknown color '" + p.color + "' of " + p.constant);
    if (t["constant"].is_string() && !IsIdentifier(p.constant))
        r.Fail("constant '" + p.constant + "' is not a name");
    if (!p.close_callback.empty() && known && !known(p.close_callback))
        r.Fail("unknown callback '" + p.close_callback + "'");
    const bool sound = !r.Failed();
    if (sound && !constants.insert(p.constant).second) r.Fail("duplicate constant " + p.constant);

    const toml::node* controls = t.get("control");
    const toml::array* list = controls != nullptr ? controls->as_array() : nullptr;
    if (controls != nullptr && (list == nullptr || !list->is_array_of_tables())) {
        r.Fail(*controls, "'control' must be an array of tables ([[panel.control]])");
        list = nullptr;
    }
    static const toml::array kNoControls;
    std::set<int> numbers;
    for (const toml::node& n : list != nullptr ? *list : kNoControls) {
        ControlDef c;
        if (!ReadControl(*n.as_table(), c, faults)) continue;
        if (!numbers.insert(c.number).second)
            r.Fail(n, "duplicate control number " + std::to_string(c.number) + " on " + p.constant +
                          " (" + c.constant + ")");
        if (!c.callback.empty() && known && !known(c.callback))
            r.Fail(n, "unknown callback '" + c.callback + "' on " + c.constant);
        if (!constants.insert(c.constant).second) r.Fail(n, "duplicate constant " + c.constant);
        p.controls.push_back(std::move(c));
    }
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

const PanelDef* PanelFileDef::FindPanel(int resource) const {
    for (const auto& p : panels)
        if (p.resource == resource) return &p;
    return nullptr;
}

Result<PanelFileDef> ReadPanelFile(const std::string& path, const CallbackKnown& known) {
    const Result<std::string> text = ReadDataFile(path, kPanelFileLimit);
    if (!text) return Error{path + ": " + text.error().message};
    toml::table doc;
    try {
        doc = toml::parse(text.value(), path);
    } catch (const toml::parse_error& e) {
        return Error{At(path, e.source().begin) + std::string(e.description())};
    }
    Faults faults;
    Reader top(doc, "the file", faults);
    for (auto&& [key, node] : doc)
        if (key.str() != "format" && key.str() != "panel")
            top.Fail(key.source().begin, "unknown key '" + std::string(key.str()) + "'");
    const toml::node* format = doc.get("format");
    if (format == nullptr || !format->is_integer() || format->as_integer()->get() != 1)
        faults.push_back(
            Fault{format != nullptr ? Where(*format) : kFirstLine, "'format = 1' expected"});
    const toml::node* panels = doc.get("panel");
    if (panels == nullptr || !panels->is_array_of_tables()) {
        faults.push_back(
            Fault{panels != nullptr ? Where(*panels) : kFirstLine, "no [[panel]] tables"});
        panels = nullptr;
    }

    PanelFileDef file;
    file.path = path;
    std::set<int> resources;
    std::set<std::string> constants;  // of panels and controls alike
    static const toml::array kNoPanels;
    for (const toml::node& n : panels != nullptr ? *panels->as_array() : kNoPanels) {
        PanelDef p;
        if (!ReadPanel(*n.as_table(), p, known, constants, faults)) continue;
        if (!resources.insert(p.resource).second)
            top.Fail(n, "duplicate resource number " + std::to_string(p.resource));
        file.panels.push_back(std::move(p));
    }
    if (faults.empty()) return file;
    std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
    });
    std::string message;
    for (const Fault& f : faults)
        message += (message.empty() ? "" : "\n") + At(path, f.at) + f.text;
    return Error{message};
}

}  // namespace ui
