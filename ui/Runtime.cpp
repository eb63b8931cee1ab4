#include "ui/Runtime.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "ui/Engine.h"

namespace ui {
namespace {

Engine& E() { return Engine::Get(); }

// Outcome of a lookup. Both pointers may be used only when `error` is 0: with an unknown control,
// `panel` is set but `control` is null.
struct Target {
    Panel* panel = nullptr;
    Control* control = nullptr;
    int error = 0;
};

Target Find(int panelHandle, int number) {
    Target t;
    t.panel = E().FindPanel(panelHandle);
    if (t.panel == nullptr) {
        t.error = kErrBadPanel;
        return t;
    }
    t.control = t.panel->Find(number);
    if (t.control == nullptr) t.error = kErrBadControl;
    return t;
}

// Reads the control's definition, so call it only after Find has succeeded. It writes the mismatch
// to the error stream and returns the code for the caller to pass on.
int WrongType(const Target& t, const char* call, const char* asked) {
    std::cerr << call << ": control " << t.control->def->constant << " holds "
              << TypeName(t.control->def->type) << ", not " << asked << '\n';
    return kErrWrongType;
}

// Call after storing the value. It goes out on each successful set, even when the new value equals
// the old.
void Changed(const Target& t) {
    E().Notify([&](ModelObserver& o) { o.ValueChanged(*t.panel, *t.control); });
}

// Decides by kind, not type, which lets the setter take int and floating-point controls alike and
// turn away tables, charts and timers.
bool HoldsNumber(const Control& c) {
    return c.def->kind == ControlKind::Numeric || c.def->kind == ControlKind::Switch ||
           c.def->kind == ControlKind::Led;
}

// The 0/1 attributes every control has: where each is kept, and whom it tells.
struct Flag {
    // Pointers to members, so one piece of code serves each flag: `held` picks the field to read
    // or write, `changed` the observer method to call.
    bool Control::*held;
    void (ModelObserver::*changed)(const Panel&, const Control&);
};

// Empty for an attribute that is not a flag. A further flag needs a line here and nothing in the
// attribute calls below.
std::optional<Flag> FlagOf(int attribute) {
    if (attribute == ATTR_DIMMED) return Flag{&Control::dimmed, &ModelObserver::DimmedChanged};
    if (attribute == ATTR_ALERT) return Flag{&Control::alert, &ModelObserver::AlertChanged};
    return std::nullopt;
}

}  // namespace

Point MakePoint(int column, int row) { return Point{column, row}; }

int LoadPanel(int parent, std::string_view file, int resource) {
    return E().Load(parent, file, resource);
}

int DisplayPanel(int panel) {
    Panel* p = E().FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    p->shown = true;
    // Shown again: the front end raises it even if it was already up.
    E().Notify([&](ModelObserver& o) { o.PanelShown(*p, true); });
    return 0;
}

int HidePanel(int panel) {
    Panel* p = E().FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    // Remembered before the flag is cleared, so hiding a panel that is already hidden succeeds
    // without telling the observers again.
    const bool was = p->shown;
    p->shown = false;
    if (was) E().Notify([&](ModelObserver& o) { o.PanelShown(*p, false); });
    return 0;
}

int GetPanelAttribute(int panel, int attribute, int& value) {
    const Panel* p = E().FindPanel(panel);
    if (p == nullptr) return kErrBadPanel;
    if (attribute != ATTR_VISIBLE) return kErrBadAttribute;
    value = p->shown ? 1 : 0;
    return 0;
}

int RunUserInterface() { return E().RunLoop(); }

// The code is ignored; the call only passes on the request to quit.
int QuitUserInterface(int /*code*/) {
    E().RequestQuit();
    return 0;
}

// The getters convert nothing: the variable must match the control's declared type exactly, so
// reading a float control into a double fails. On an error `value` is left untouched.
int GetCtrlVal(int panel, int control, int& value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (t.control->def->type != ValueType::Int) return WrongType(t, "GetCtrlVal", "int");
    value = t.control->int_value;
    return 0;
}

int GetCtrlVal(int panel, int control, float& value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (t.control->def->type != ValueType::Float) return WrongType(t, "GetCtrlVal", "float");
    value = static_cast<float>(t.control->real_value);
    return 0;
}

int GetCtrlVal(int panel, int control, double& value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (t.control->def->type != ValueType::Double) return WrongType(t, "GetCtrlVal", "double");
    value = t.control->real_value;
    return 0;
}

int GetCtrlVal(int panel, int control, std::string& value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    // Tests the kind because tables also have type text; their contents are read with
    // GetTableCellVal.
    if (t.control->def->kind != ControlKind::Text) return WrongType(t, "GetCtrlVal", "text");
    value = t.control->text_value;
    return 0;
}

int SetCtrlVal(int panel, int control, int value) {
    // A double holds each 32-bit int exactly, so nothing is lost on the way.
    return SetCtrlVal(panel, control, static_cast<double>(value));
}

// Unlike the getters, converts to the type the control holds.
int SetCtrlVal(int panel, int control, double value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    Control& c = *t.control;
    if (!HoldsNumber(c)) return WrongType(t, "SetCtrlVal", "a number");
    switch (c.def->type) {
        case ValueType::Int:
            // Must come before the rounding, since NaN, infinities and values beyond int have no
            // valid conversion. The range is the same on both sides: 2147483647 passes,
            // -2147483648 does not.
            if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
                return WrongType(t, "SetCtrlVal", "a number outside int");
            // Rounds to nearest, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            c.int_value = static_cast<int>(std::llround(value));
            break;
        case ValueType::Float:
            // Narrowed before it is stored, so the model holds the value that the float getter
            // will return.
            c.real_value = static_cast<float>(value);
            break;
        default:
            c.real_value = value;
            break;
    }
    Changed(t);
    return 0;
}

int SetCtrlVal(int panel, int control, std::string_view text) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (t.control->def->kind != ControlKind::Text) return WrongType(t, "SetCtrlVal", "text");
    t.control->text_value = std::string(text);
    Changed(t);
    return 0;
}

int SetCtrlVal(int panel, int control, const char* text) {
    // A null pointer is taken as empty text, because a string_view must not be built from null.
    return SetCtrlVal(panel, control, std::string_view(text == nullptr ? "" : text));
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    // The interval belongs to the double version, and that one sends flags back here. An attribute
    // must never be handled by both, or the two would call each other without end.
    if (attribute == ATTR_INTERVAL)
        return SetCtrlAttribute(panel, control, attribute, static_cast<double>(value));
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    const std::optional<Flag> flag = FlagOf(attribute);
    if (!flag) return kErrBadAttribute;
    const bool on = value != 0;
    // Observers hear of a real change only. Any value other than 0 counts as on, so setting 1 and
    // then 5 notifies once at most.
    if (t.control->*flag->held != on) {
        t.control->*flag->held = on;
        E().Notify([&](ModelObserver& o) { (o.*flag->changed)(*t.panel, *t.control); });
    }
    return 0;
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    if (FlagOf(attribute))
        return SetCtrlAttribute(panel, control, attribute, static_cast<int>(value));
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (attribute != ATTR_INTERVAL || t.control->def->kind != ControlKind::Timer)
        return kErrBadAttribute;
    t.control->timer.interval = Interval(value);
    E().ArmTimer(*t.control);
    return 0;
}

int GetCtrlAttribute(int panel, int control, int attribute, int& value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    const std::optional<Flag> flag = FlagOf(attribute);
    if (!flag) return kErrBadAttribute;
    value = t.control->*flag->held ? 1 : 0;
    return 0;
}

int GetCtrlAttribute(int panel, int control, int attribute, double& value) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (attribute != ATTR_INTERVAL || t.control->def->kind != ControlKind::Timer)
        return kErrBadAttribute;
    value = t.control->timer.interval.count();
    return 0;
}

namespace {

// Returns 0 or an error code, not an index. Columns and rows count from 1, and callers must check
// here before they touch the cells.
int CellIndex(const Target& t, Point cell) {
    const ControlDef& d = *t.control->def;
    if (d.kind != ControlKind::Table) return kErrBadControl;
    if (cell.x < 1 || cell.x > d.columns || cell.y < 1 || cell.y > d.rows) return kErrBadArgument;
    return 0;
}

}  // namespace

int SetTableCellVal(int panel, int control, Point cell, std::string_view text) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (int err = CellIndex(t, cell); err != 0) return err;
    // Row by row, from 1-based to 0-based: column 3 of row 2 in a table of 4 columns is (2 - 1) *
    // 4 + 3 - 1 = 6. Control::Cell uses the same layout, so change both together.
    const auto index =
        static_cast<std::size_t>((cell.y - 1) * t.control->def->columns + cell.x - 1);
    t.control->cells[index] = std::string(text);
    E().Notify([&](ModelObserver& o) { o.CellChanged(*t.panel, *t.control, cell.x, cell.y); });
    return 0;
}

int GetTableCellVal(int panel, int control, Point cell, std::string& text) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (int err = CellIndex(t, cell); err != 0) return err;
    text = t.control->Cell(cell.x, cell.y);
    return 0;
}

// Adds one point to each trace: values[i] goes to trace i, so `count` must equal the number of
// traces. An offset or a stride is refused.
int PlotStripChart(int panel, int control, const double* values, int count, int start, int skip,
                   int dataType) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    Control& c = *t.control;
    if (c.def->kind != ControlKind::StripChart) return kErrBadControl;
    if (values == nullptr || count != c.def->traces || start != 0 || skip != 0 ||
        dataType != VAL_DOUBLE)
        return kErrBadArgument;
    const auto history = static_cast<std::size_t>(std::max(1, c.def->history));
    for (int i = 0; i < count; ++i) {
        auto& trace = c.chart.traces[static_cast<std::size_t>(i)];
        // The newest point goes in first, then the oldest ones leave. With a history of 3, a
        // fourth point pushes out the first.
        trace.push_back(values[i]);
        while (trace.size() > history) trace.pop_front();
    }
    // Counts calls, not values, and keeps rising after old points are dropped, so it tells how far
    // the chart has moved on.
    ++c.chart.total_points;
    E().Notify([&](ModelObserver& o) { o.ChartPlotted(*t.panel, c); });
    return 0;
}

int MessagePopup(std::string_view title, std::string_view message) {
    E().Popup(title, message);
    return 0;
}

int SetPrintAttributeEx(int attribute, int value) {
    E().Printing(attribute, value);
    return 0;
}

int PrintTextBuffer(std::string_view text, std::string_view outputFile) {
    if (!outputFile.empty()) return kErrBadArgument;  // printing goes to the printer only
    E().Print(text);
    return 0;
}

void SystemBeep() { E().Beep(); }

// Height and width are ignored; the engine is given only the control, the label choice and the
// path.
int SaveCtrlDisplayToFile(int panel, int control, int includeLabel, int /*height*/, int /*width*/,
                          std::string_view path) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    return E().SaveImage(*t.panel, *t.control, includeLabel != 0, path);
}

int SaveTableImageToFile(int panel, int control, int includeLabel,
                         const std::vector<std::string>& cells, std::string_view path) {
    Target t = Find(panel, control);
    if (t.error != 0) return t.error;
    if (t.control->def->kind != ControlKind::Table) return kErrWrongType;
    if (cells.size() > t.control->cells.size()) return kErrBadArgument;
    Control copy = *t.control;
    for (std::size_t i = 0; i < copy.cells.size(); ++i)
        copy.cells[i] = i < cells.size() ? cells[i] : std::string(" ");
    return E().SaveImage(*t.panel, copy, includeLabel != 0, path);
}

std::string ImageFailure() { return E().ImageFailure(); }

std::time_t CurrentTime() { return EpochSeconds(E().GetClock().WallNow()); }

std::int64_t MonotonicTime() { return MonoMicros(E().GetClock().MonotonicNow()); }

// Text in the layout of the C library's asctime, newline included, in local time: "Thu Jan  1
// 00:00:00 1970" for time 0 in UTC. English names come from the tables, whatever the locale.
std::string AscTime(std::time_t t) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // A time that cannot be converted gives a placeholder of the usual shape, so callers still get
    // one line of text.
    if (localtime_r(&t, &tm) == nullptr) return "??? ??? ?? ??:??:?? ????\n";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm.tm_wday % 7],
                  kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  tm.tm_year + 1900);
    return text;
}

}  // namespace ui
