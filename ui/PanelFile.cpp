#include "ui/PanelFile.h"

#include <toml++/toml.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <span>
#include <sstream>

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
    int line;
    std::string text;
};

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

int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

// Reads the fields of one table, collecting the first fault.
class Reader {
public:
    Reader(const toml::table& t, std::string_view what) : table_(t), what_(what) {}

    int Line() const { return LineOf(table_); }

    void Keys(std::initializer_list<std::span<const std::string_view>> allowed) {
        for (auto&& [key, node] : table_) {
            bool ok = false;
            for (auto list : allowed)
                ok = ok || std::find(list.begin(), list.end(), key.str()) != list.end();
            if (!ok) Fail(LineOf(node), "unknown key '" + std::string(key.str()) + "' in " + what_);
        }
    }

    std::string Text(std::string_view key, bool required, std::string fallback = {}) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) {
            if (required) Missing(key);
            return fallback;
        }
        if (auto v = n->value<std::string>()) return *v;
        Fail(LineOf(*n), "'" + std::string(key) + "' must be a text");
        return fallback;
    }

    long long Int(std::string_view key, bool required, long long fallback = 0) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) {
            if (required) Missing(key);
            return fallback;
        }
        if (n->is_integer()) return n->as_integer()->get();
        Fail(LineOf(*n), "'" + std::string(key) + "' must be an integer");
        return fallback;
    }

    std::optional<double> Real(std::string_view key) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) return std::nullopt;
        if (n->is_integer()) return static_cast<double>(n->as_integer()->get());
        if (n->is_floating_point()) return n->as_floating_point()->get();
        Fail(LineOf(*n), "'" + std::string(key) + "' must be a number");
        return std::nullopt;
    }

    bool Bool(std::string_view key, bool fallback) {
        const toml::node* n = table_.get(key);
        if (n == nullptr) return fallback;
        if (n->is_boolean()) return n->as_boolean()->get();
        Fail(LineOf(*n), "'" + std::string(key) + "' must be true or false");
        return fallback;
    }

    template <typename T>
    std::vector<T> List(std::string_view key) {
        std::vector<T> out;
        const toml::node* n = table_.get(key);
        if (n == nullptr) return out;
        const toml::array* a = n->as_array();
        if (a == nullptr) {
            Fail(LineOf(*n), "'" + std::string(key) + "' must be an array");
            return out;
        }
        for (const toml::node& e : *a) {
            if (auto v = e.value<T>()) {
                out.push_back(*v);
            } else {
                Fail(LineOf(e), "wrong element type in '" + std::string(key) + "'");
                break;
            }
        }
        return out;
    }

    void Fail(int line, std::string text) {
        if (!fault) fault = Fault{line, std::move(text)};
    }

    std::optional<Fault> fault;

private:
    void Missing(std::string_view key) {
        Fail(Line(), "missing field '" + std::string(key) + "' in " + what_);
    }

    const toml::table& table_;
    std::string what_;
};

std::optional<Fault> ReadControl(const toml::table& t, ControlDef& c) {
    Reader r(t, "control");
    c.line = r.Line();
    c.constant = r.Text("constant", true);
    if (r.fault) return r.fault;
    if (!IsIdentifier(c.constant)) r.Fail(c.line, "constant '" + c.constant + "' is not a name");
    c.number = static_cast<int>(r.Int("number", true));
    const std::string kind = r.Text("kind", true);
    const std::string type = r.Text("type", true);
    if (r.fault) return r.fault;

    const auto& kinds = Kinds();
    auto info =
        std::find_if(kinds.begin(), kinds.end(), [&](const KindInfo& k) { return k.name == kind; });
    if (info == kinds.end()) return Fault{c.line, "unknown kind '" + kind + "' of " + c.constant};
    c.kind = info->kind;
    static const std::array<std::pair<std::string_view, ValueType>, 5> types = {
        {{"none", ValueType::None},
         {"int", ValueType::Int},
         {"float", ValueType::Float},
         {"double", ValueType::Double},
         {"text", ValueType::Text}}};
    auto vt = std::find_if(types.begin(), types.end(), [&](auto& p) { return p.first == type; });
    if (vt == types.end()) return Fault{c.line, "unknown type '" + type + "' of " + c.constant};
    c.type = vt->second;
    if (std::find(info->types.begin(), info->types.end(), c.type) == info->types.end())
        return Fault{c.line, "a " + kind + " cannot hold type '" + type + "' (" + c.constant + ")"};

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
        r.Fail(c.line, "a " + kind + " takes no callback (" + c.constant + ")");
    if (c.callback.empty() && info->callback_required)
        r.Fail(c.line, "missing field 'callback' in " + kind + " " + c.constant);

    switch (c.kind) {
        case ControlKind::Numeric:
            c.number_value = r.Real("value").value_or(0.0);
            c.min = r.Real("min");
            c.max = r.Real("max");
            c.step = r.Real("step").value_or(1.0);
            c.precision = static_cast<int>(r.Int("precision", false, 1));
            c.indicator = r.Bool("indicator", false);
            c.secret = r.Bool("secret", false);
            if (c.min && c.max && *c.min > *c.max) r.Fail(c.line, "min above max in " + c.constant);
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
                r.Fail(c.line, "unknown color '" + c.color + "' of " + c.constant);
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
            if (!r.fault && (c.rows < 1 || c.columns < 1 || c.rows > 10000 || c.columns > 1000))
                r.Fail(c.line, "table size out of range in " + c.constant);
            break;
        case ControlKind::StripChart:
            c.traces = static_cast<int>(r.Int("traces", true));
            c.trace_names = r.List<std::string>("trace_names");
            c.trace_colors = r.List<std::string>("trace_colors");
            c.ymin = r.Real("ymin").value_or(0.0);
            c.ymax = r.Real("ymax").value_or(100.0);
            c.points_per_screen = static_cast<int>(r.Int("points_per_screen", false, 600));
            c.history = static_cast<int>(r.Int("history", false, 3600));
            if (!r.fault &&
                (c.traces < 1 || c.traces > 64 || c.history < 1 || c.history > 1'000'000))
                r.Fail(c.line, "strip chart size out of range in " + c.constant);
            break;
        case ControlKind::Timer:
            c.interval = r.Real("interval").value_or(1.0);
            c.enabled = r.Bool("enabled", true);
            break;
        default:
            break;
    }
    return r.fault;
}

std::optional<Fault> ReadPanel(const toml::table& t, PanelDef& p, const CallbackKnown& known) {
    Reader r(t, "panel");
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
    if (r.fault) return r.fault;
    if (!p.color.empty() && !IsColor(p.color))
        return Fault{p.line, "unknown color '" + p.color + "' of " + p.constant};
    if (!IsIdentifier(p.constant))
        return Fault{p.line, "constant '" + p.constant + "' is not a name"};
    if (!p.close_callback.empty() && known && !known(p.close_callback))
        return Fault{p.line, "unknown callback '" + p.close_callback + "'"};

    const toml::node* controls = t.get("control");
    const toml::array* list = controls != nullptr ? controls->as_array() : nullptr;
    if (controls != nullptr && (list == nullptr || !list->is_array_of_tables()))
        return Fault{LineOf(*controls), "'control' must be an array of tables ([[panel.control]])"};
    static const toml::array kNoControls;
    std::set<int> numbers;
    for (const toml::node& n : list != nullptr ? *list : kNoControls) {
        ControlDef c;
        if (auto f = ReadControl(*n.as_table(), c)) return f;
        if (!numbers.insert(c.number).second)
            return Fault{c.line, "duplicate control number " + std::to_string(c.number) + " on " +
                                     p.constant + " (" + c.constant + ")"};
        if (!c.callback.empty() && known && !known(c.callback))
            return Fault{c.line, "unknown callback '" + c.callback + "' on " + c.constant};
        p.controls.push_back(std::move(c));
    }
    if (!defaultButton.empty()) {
        const auto button = std::find_if(p.controls.begin(), p.controls.end(), [&](auto& c) {
            return c.constant == defaultButton && c.kind == ControlKind::Button;
        });
        if (button != p.controls.end())
            p.default_button = button->number;
        else
            return Fault{p.line,
                         "default_button '" + defaultButton + "' is no button of " + p.constant};
    }
    return std::nullopt;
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

PanelFileResult ReadPanelFile(const std::string& path, const CallbackKnown& known) {
    PanelFileResult result;
    auto fail = [&](int line, const std::string& text) {
        result.error.message = path + ":" + std::to_string(line) + ": " + text;
        return result;
    };
    const DataFileText text = ReadDataFile(path, kPanelFileLimit);
    if (text.status != DataFileText::Status::Read) {
        result.error.message = path + ": " + text.why;
        return result;
    }
    toml::table doc;
    try {
        doc = toml::parse(text.text, path);
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        message << path << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
                << e.description();
        result.error.message = message.str();
        return result;
    }
    for (auto&& [key, node] : doc)
        if (key.str() != "format" && key.str() != "panel")
            return fail(LineOf(node), "unknown key '" + std::string(key.str()) + "'");
    const toml::node* format = doc.get("format");
    if (format == nullptr || !format->is_integer() || format->as_integer()->get() != 1)
        return fail(format != nullptr ? LineOf(*format) : 1, "'format = 1' expected");
    const toml::node* panels = doc.get("panel");
    if (panels == nullptr || !panels->is_array_of_tables())
        return fail(panels != nullptr ? LineOf(*panels) : 1, "no [[panel]] tables");

    PanelFileDef file;
    file.path = path;
    std::set<int> resources;
    std::set<std::string> constants;
    for (const toml::node& n : *panels->as_array()) {
        PanelDef p;
        if (auto f = ReadPanel(*n.as_table(), p, known)) return fail(f->line, f->text);
        if (!resources.insert(p.resource).second)
            return fail(p.line, "duplicate resource number " + std::to_string(p.resource));
        if (!constants.insert(p.constant).second)
            return fail(p.line, "duplicate constant " + p.constant);
        for (const auto& c : p.controls)
            if (!constants.insert(c.constant).second)
                return fail(c.line, "duplicate constant " + c.constant);
        file.panels.push_back(std::move(p));
    }
    result.file = std::move(file);
    return result;
}

}  // namespace ui
