// Holds the project's panel file to the panels, controls and callbacks that the
// program relies on. The program never checks them itself: a wrong number or
// data type would only show as a wrong value at run time.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/PanelFile.h"

#ifndef QUELMARA_PANEL_FILE
#error "QUELMARA_PANEL_FILE must name data/Quelmara.uir"
#endif

namespace {

using ui::ControlDef;
using ui::PanelDef;
using Kind = ui::ControlKind;
using Type = ui::ValueType;

// Also tells the families apart: one with this many numbers is per tank, any other is per sensor.
constexpr int kTanks = 6;
constexpr int kSensors = 12;

// One control that the program reaches by its number, with what the panel file must say about it.
// Each becomes a test case of its own.
struct Addressed {
    std::string panel;
    std::string constant;
    int number;
    std::optional<Kind> kind;  // none: any indicator, LED or text
    // Compared only when a kind is given, so the rows without one leave it open.
    Type type;
    std::string callback;  // empty: none
    bool dimmed;           // at load
};

// GoogleTest finds this by argument lookup and uses it to name the control in a failure, so it
// must stay in the namespace of Addressed.
void PrintTo(const Addressed& a, std::ostream* os) { *os << a.panel << " " << a.constant; }

// A per-tank (six numbers) or per-sensor (twelve numbers) family. Constants end
// in T1..T6 or S01..S12, callbacks in T1..T6 or S1..S12.
struct Family {
    // The constant is put together as panel, role and unit, joined by underscores, as in
    // MAINPANEL_SWITCH_T1.
    std::string_view panel;
    std::string_view role;
    Kind kind;
    Type type;
    std::string_view callback;  // prefix; empty: none
    bool dimmed;
    // The position gives the unit: the first number is tank or sensor 1. The numbers often run
    // downwards or jump, so keep their order; for SWITCH, T1 is 14 and T6 is 9.
    std::vector<int> numbers;
};

constexpr std::string_view kMain = "MAINPANEL";
constexpr std::string_view kConfig = "CONFIGPANEL";

// clang-format off
const std::vector<Family> kFamilies = {
    {kMain, "SWITCH",    Kind::Switch,  Type::Int,    "Tratamiento_",  false, {14, 13, 12, 11, 10, 9}},
    {kMain, "MODE",      Kind::Switch,  Type::Int,    "Control_",      false, {7, 6, 5, 4, 3, 2}},
    {kMain, "DURATION",  Kind::Numeric, Type::Int,    "",              false, {135, 111, 120, 84, 58, 66}},
    {kMain, "DURTEXT",   Kind::Text,    Type::Text,   "",              false, {123, 92, 106, 69, 36, 53}},
    {kMain, "STARTTIME", Kind::Text,    Type::Text,   "",              false, {125, 96, 108, 71, 40, 55}},
    {kMain, "ENDTIME",   Kind::Text,    Type::Text,   "",              false, {126, 97, 109, 72, 41, 56}},
    {kMain, "REMAINING", Kind::Text,    Type::Text,   "",              false, {124, 93, 107, 70, 37, 54}},
    {kMain, "SETPOINT",  Kind::Numeric, Type::Double, "",              false, {99, 89, 95, 43, 33, 39}},
    {kMain, "OUTPUT",    Kind::Numeric, Type::Float,  "Manipulation_", false, {98, 75, 94, 42, 28, 38}},
    {kMain, "TREATLED",  Kind::Led,     Type::Int,    "",              false, {132, 103, 118, 81, 50, 64}},
    {kMain, "AUTOLED",   Kind::Led,     Type::Int,    "",              false, {131, 102, 117, 80, 49, 63}},
    {kMain, "PRINTLED",  Kind::Led,     Type::Int,    "",              false, {130, 101, 116, 79, 48, 62}},
    {kMain, "READLED",   Kind::Led,     Type::Int,    "",              false, {134, 110, 119, 83, 57, 65}},
    {kMain, "TEMP",      Kind::Numeric, Type::Double, "",              false,
        {91, 74, 47, 45, 78, 73, 35, 27, 22, 20, 32, 24}},
    {kConfig, "REALTEMP", Kind::Numeric, Type::Double, "Temp_Real_", true,
        {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    {kConfig, "RAW",      Kind::Numeric, Type::Double, "", false,
        {124, 123, 118, 117, 112, 111, 106, 105, 100, 99, 91, 90}},
    {kConfig, "OFFSET",   Kind::Numeric, Type::Double, "", false,
        {120, 119, 114, 113, 108, 107, 102, 101, 93, 92, 89, 88}},
    {kConfig, "SETPOINT1",  Kind::Numeric, Type::Double, "Set_Point_1_",      true, {20, 22, 24, 26, 28, 30}},
    {kConfig, "SETPOINT2",  Kind::Numeric, Type::Double, "Set_Point_2_",      true, {21, 23, 25, 27, 29, 31}},
    {kConfig, "SP1MIN",     Kind::Numeric, Type::Int,    "Min_SP_1_",         true, {32, 34, 36, 38, 40, 42}},
    {kConfig, "RAMPMIN",    Kind::Numeric, Type::Int,    "Rampa_SP1_A_SP2_",  true, {33, 35, 37, 39, 41, 43}},
    {kConfig, "MANZERO",    Kind::Numeric, Type::Double, "Man_Cero_",         true, {44, 46, 48, 50, 52, 54}},
    {kConfig, "MANLOWHI",   Kind::Numeric, Type::Double, "Man_Low_Hi_",       true, {45, 47, 49, 51, 53, 55}},
    {kConfig, "SMOOTHING",  Kind::Numeric, Type::Float,  "Smoothing_Const_",  true, {60, 62, 64, 66, 68, 70}},
    {kConfig, "GAIN",       Kind::Numeric, Type::Float,  "Set_Gain_",         true, {61, 63, 65, 67, 69, 71}},
    {kConfig, "DERIVATIVE", Kind::Numeric, Type::Float,  "Set_Derivative_",   true, {72, 74, 76, 78, 80, 82}},
    {kConfig, "RESET",      Kind::Numeric, Type::Float,  "Set_Reset_",        true, {73, 75, 77, 79, 81, 83}},
    {"ERRORTTPANEL",   "LED", Kind::Led, Type::Int, "", false, {10, 9, 6, 5, 8, 7}},
    {"ALARMTMAXPANEL", "LED", Kind::Led, Type::Int, "", false, {7, 5, 4, 3, 8, 6}},
    {"ALARMTMINPANEL", "LED", Kind::Led, Type::Int, "", false, {7, 5, 4, 3, 8, 6}},
};

// Controls 16, 18 and 19 are only dimmed and undimmed, never read or written.
constexpr std::optional<Kind> kIndicator = std::nullopt;

// Controls that come once rather than per tank or sensor. MAINPANEL_TREATTIMER and
// ERRORTTPANEL_ACCEPT are not among them: the timer and button tests below look those up by
// constant.
const std::vector<Addressed> kSingles = {
    {"MAINPANEL", "MAINPANEL_PRINTSWITCH", 8, Kind::Switch, Type::Int, "Printer_On_Off", true},
    {"MAINPANEL", "MAINPANEL_READSWITCH", 15, Kind::Switch, Type::Int, "Read_Data", false},
    {"MAINPANEL", "MAINPANEL_READON_A", 16, kIndicator, Type::None, "", true},
    {"MAINPANEL", "MAINPANEL_READON_B", 18, kIndicator, Type::None, "", true},
    {"MAINPANEL", "MAINPANEL_READOFF", 19, kIndicator, Type::None, "", false},
    {"MAINPANEL", "MAINPANEL_TMCTIMER_A", 25, Kind::Timer, Type::None, "Tiempo_del_Control", false},
    {"MAINPANEL", "MAINPANEL_TMCTIMER_B", 26, Kind::Timer, Type::None, "Tiempo_del_cFP", false},
    {"MAINPANEL", "MAINPANEL_CLOCK", 127, Kind::Text, Type::Text, "", false},
    {"CONFIGPANEL", "CONFIGPANEL_CALCODE", 2, Kind::Numeric, Type::Int, "Cal_Access_Code", false},
    {"CONFIGPANEL", "CONFIGPANEL_NEWCALCODE", 15, Kind::Numeric, Type::Int, "New_Cal_Access_Code", true},
    {"CONFIGPANEL", "CONFIGPANEL_RETYPECALCODE", 16, Kind::Numeric, Type::Int, "Retype_New_Cal_Access_Code", true},
    {"CONFIGPANEL", "CONFIGPANEL_CTRLCODE", 17, Kind::Numeric, Type::Int, "Control_Access_Code", false},
    {"CONFIGPANEL", "CONFIGPANEL_NEWCTRLCODE", 18, Kind::Numeric, Type::Int, "New_Control_Access_Code", true},
    {"CONFIGPANEL", "CONFIGPANEL_RETYPECTRLCODE", 19, Kind::Numeric, Type::Int, "Retype_New_Control_Access_Code", true},
    {"CONFIGPANEL", "CONFIGPANEL_PRINTINTERVAL", 56, Kind::Numeric, Type::Int, "Printing_Sampling", true},
    {"CONFIGPANEL", "CONFIGPANEL_ALARMTEMP", 57, Kind::Numeric, Type::Double, "Set_Temp_Alarm", true},
    {"CONFIGPANEL", "CONFIGPANEL_MAXTEMP", 58, Kind::Numeric, Type::Double, "Set_Temp_Max", true},
    {"CONFIGPANEL", "CONFIGPANEL_MINTEMP", 59, Kind::Numeric, Type::Double, "Set_Temp_Min", true},
    {"CONFIGPANEL", "CONFIGPANEL_SAMPLETIME", 84, Kind::Numeric, Type::Float, "Samplint_Time", true},
    {"STARTPANEL", "STARTPANEL_CODE", 2, Kind::Numeric, Type::Int, "Start_Access_Code", false},
    {"STARTPANEL", "STARTPANEL_ENTER", 3, Kind::Button, Type::None, "Enter_Main_Control_Window", true},
    {"TABLEPANEL", "TABLEPANEL_TABLE", 3, Kind::Table, Type::Text, "", false},
};

// What the file must say about one panel. The close callback belongs to the window itself and is
// kept apart from the callbacks of controls, even where a button carries the same name.
struct PanelRow {
    std::string_view constant;
    int resource;
    std::string_view close_callback;  // empty: the window cannot be closed
};

// In load order.
constexpr std::array<PanelRow, 15> kPanels = {{
    {"MAINPANEL", 13, "End_Program"},
    {"STARTPANEL", 15, ""},
    {"TABLEPANEL", 14, "Close_Table_Window"},
    {"CONFIGPANEL", 5, "Close_Config_Window"},
    {"GRAPHPANELT1", 7, "Close_GraphT1_Window"},
    {"GRAPHPANELT2", 8, "Close_GraphT2_Window"},
    {"GRAPHPANELT3", 9, "Close_GraphT3_Window"},
    {"GRAPHPANELT4", 10, "Close_GraphT4_Window"},
    {"GRAPHPANELT5", 11, "Close_GraphT5_Window"},
    {"GRAPHPANELT6", 12, "Close_GraphT6_Window"},
    {"ERRORTTPANEL", 6, ""},
    {"ALARMTMAXPANEL", 3, ""},
    {"SPAREPANEL1", 1, ""},
    {"ALARMTMINPANEL", 4, ""},
    {"SPAREPANEL2", 2, ""},
}};
// clang-format on

// In file order: ticks due at the same instant fire in this order.
constexpr std::array<std::string_view, 5> kTimerCallbacks = {"Tiempo_del_Control", "Tiempo_del_cFP",
                                                             "Set_Point_And_Treatment_Time",
                                                             "Printer_And_Tab_Time", "Clock_Time"};

std::string Tank(int n) { return "T" + std::to_string(n); }
// Sensor(3, true) gives "S03" and Sensor(3, false) gives "S3"; from 10 on both forms are the same.
std::string Sensor(int s, bool padded) {
    return std::string(padded && s < 10 ? "S0" : "S") + std::to_string(s);
}

// Spreads the families out into one entry per number, after the single controls, and adds the two
// addressed controls of each graph panel.
std::vector<Addressed> BuildAddressed() {
    std::vector<Addressed> out = kSingles;
    for (const Family& f : kFamilies) {
        // Decided by the length of the list alone, so a family that lost or gained a number would
        // be named as a sensor family.
        const bool per_tank = f.numbers.size() == kTanks;
        for (int i = 1; i <= static_cast<int>(f.numbers.size()); ++i) {
            // Constant and callback differ in padding for sensors. The third entry of REALTEMP
            // becomes CONFIGPANEL_REALTEMP_S03 with number 5 and callback Temp_Real_S3. For tanks
            // both end the same way, as in T3.
            const std::string callback = per_tank ? Tank(i) : Sensor(i, false);
            const std::string constant = per_tank ? Tank(i) : Sensor(i, true);
            out.push_back({std::string(f.panel),
                           std::string(f.panel) + "_" + std::string(f.role) + "_" + constant,
                           f.numbers[i - 1], f.kind, f.type,
                           f.callback.empty() ? "" : std::string(f.callback) + callback, f.dimmed});
        }
    }
    // The graph panels carry the tank in the panel's name, not at the end of the constant, so they
    // do not fit the family pattern.
    for (int n = 1; n <= kTanks; ++n) {
        const std::string graph = "GRAPHPANEL" + Tank(n);
        out.push_back({graph, graph + "_CHART", 3, Kind::StripChart, Type::Double, "", false});
        out.push_back({graph, graph + "_CHARTSWITCH", 9, Kind::Switch, Type::Int,
                       "Switch_de_Grafica_" + Tank(n), false});
    }
    return out;
}

// Built on the first call and then kept, so the test cases, the count and the callback check all
// work from the same list.
const std::vector<Addressed>& AddressedControls() {
    static const std::vector<Addressed> all = BuildAddressed();
    return all;
}

// The command buttons that the program never addresses by number: each need
// only exist once, on its panel.
struct Button {
    // Found by its callback, since the number plays no part.
    std::string callback;
    std::string panel;
};

// Seven fixed buttons and two per tank, one that opens the graph window on the main panel and one
// that closes it on the graph panel.
std::vector<Button> CommandButtons() {
    std::vector<Button> out = {
        {"End_Program", "MAINPANEL"},
        {"Open_Table_Windows", "MAINPANEL"},
        {"Close_Table_Window", "TABLEPANEL"},
        {"Open_Config_Windows", "MAINPANEL"},
        {"Close_Config_Window", "CONFIGPANEL"},
        {"BAceptar_Error_TT", "ERRORTTPANEL"},
        {"BPrint", "MAINPANEL"},
    };
    for (int n = 1; n <= kTanks; ++n) {
        out.push_back({"Open_Graph_Window_" + Tank(n), "MAINPANEL"});
        out.push_back({"Close_Graph" + Tank(n) + "_Window", "GRAPHPANEL" + Tank(n)});
    }
    return out;
}

// Stands for a bound that is left open.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Ranges that keep the program's arithmetic sound: min and max must each lie
// within the bounds given, and the value at load between them.
struct RangeRule {
    // Equal low and high bounds pin a limit to one value: 0, 0, 999, 999 asks for a minimum of
    // exactly 0 and a maximum of exactly 999. Different ones leave the file a choice.
    std::string constant;
    double min_low, min_high, max_low, max_high;
};

// For a double, numeric_limits::min() is the smallest positive normal value, not the most negative
// one, so the sample time's minimum must lie above zero. Its maximum needs no stricter rule,
// because the value at load has to fit between the two.
std::vector<RangeRule> RangeRules() {
    std::vector<RangeRule> out = {
        // A timer interval and the controller's sample period.
        {"CONFIGPANEL_SAMPLETIME", std::numeric_limits<double>::min(), kInf, 0, kInf},
        // Codes have at most eight digits, and the mask 99999999 must fit.
        {"STARTPANEL_CODE", 0, 0, 99999999, 99999999},
    };
    // The six code fields of the configuration panel get the same limits as the start code, so
    // that a code that can be set can also be typed in.
    for (std::string_view code :
         {"CALCODE", "NEWCALCODE", "RETYPECALCODE", "CTRLCODE", "NEWCTRLCODE", "RETYPECTRLCODE"})
        out.push_back({"CONFIGPANEL_" + std::string(code), 0, 0, 99999999, 99999999});
    // The smoothing limits may lie anywhere from 0 to 1, while gain, derivative and reset must
    // only not be negative.
    for (int n = 1; n <= kTanks; ++n) {
        const std::string t = "_" + Tank(n);
        out.push_back({"MAINPANEL_DURATION" + t, 0, 0, 999, 999});
        out.push_back({"MAINPANEL_OUTPUT" + t, 0, 0, 100, 100});
        out.push_back({"CONFIGPANEL_RAMPMIN" + t, 1, kInf, 1, kInf});  // the ramp divides by it
        out.push_back({"CONFIGPANEL_SMOOTHING" + t, 0, 1, 0, 1});
        for (std::string_view role : {"GAIN", "DERIVATIVE", "RESET"})
            out.push_back({"CONFIGPANEL_" + std::string(role) + t, 0, kInf, 0, kInf});
    }
    return out;
}

// Reads the file once for the whole run; the several hundred test cases share the result. The
// pointers that Find returns point into it and stay valid until the program ends.
const ui::Result<ui::PanelFileDef>& Loaded() {
    static const ui::Result<ui::PanelFileDef> result = ui::ReadPanelFile(QUELMARA_PANEL_FILE);
    return result;
}

// The panel and control of a constant, wherever it stands in the file.
std::pair<const PanelDef*, const ControlDef*> Find(const ui::PanelFileDef& file,
                                                   std::string_view constant) {
    // The first match wins. When there is none, both pointers are null, so a caller must check the
    // control before it uses either.
    for (const PanelDef& p : file.panels)
        for (const ControlDef& c : p.controls)
            if (c.constant == constant) return {&p, &c};
    return {nullptr, nullptr};
}

class PanelFileConformance : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so File is reached only with a
    // file that was read. The error message is evaluated only when the check fails.
    void SetUp() override { ASSERT_TRUE(Loaded().ok()) << Loaded().error().message; }
    const ui::PanelFileDef& File() const { return Loaded().value(); }
};

TEST_F(PanelFileConformance, HoldsTheFifteenPanelsInLoadOrder) {
    // Fatal, because the loop below indexes both lists by the size of the expected one.
    ASSERT_EQ(File().panels.size(), kPanels.size());
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        SCOPED_TRACE(kPanels[i].constant);
        const PanelDef& p = File().panels[i];
        EXPECT_EQ(p.constant, kPanels[i].constant);
        EXPECT_EQ(p.resource, kPanels[i].resource);
        EXPECT_EQ(p.close_callback, kPanels[i].close_callback);
    }
}

// 22 single controls, 26 tank families of 6 (156), 4 sensor families of 12 (48) and 2 controls on
// each of 6 graph panels (12) make 238. A row lost from the tables would otherwise just mean fewer
// test cases and no failure. Change the number along with the tables.
TEST(PanelFileTables, ListEveryAddressedControl) { EXPECT_EQ(AddressedControls().size(), 238u); }

// Joins the load check of the base with a parameter, so each control's case first makes sure that
// the file was read.
class AddressedControl : public PanelFileConformance,
                         public ::testing::WithParamInterface<Addressed> {};

TEST_P(AddressedControl, HasItsNumberKindTypeCallbackAndDimming) {
    const Addressed& want = GetParam();
    // The search covers all panels, so a control that moved to another one is reported as being on
    // the wrong panel, not as missing.
    const auto [panel, control] = Find(File(), want.constant);
    ASSERT_NE(control, nullptr) << want.constant << " is missing";
    EXPECT_EQ(panel->constant, want.panel);
    EXPECT_EQ(control->number, want.number);
    if (want.kind) {
        // Comparing the names instead of the enum values makes a failure print readable words.
        EXPECT_EQ(ui::KindName(control->kind), ui::KindName(*want.kind));
        EXPECT_EQ(ui::TypeName(control->type), ui::TypeName(want.type));
    } else {
        EXPECT_TRUE(control->kind == Kind::Led || control->kind == Kind::Text)
            << "kind " << ui::KindName(control->kind);
    }
    EXPECT_EQ(control->callback, want.callback);
    EXPECT_EQ(control->dimmed, want.dimmed);
}

// The constant becomes the name of the test case. GoogleTest accepts only letters, digits and
// underscores there and refuses a name that comes twice, so the constants in the tables must be
// unique.
INSTANTIATE_TEST_SUITE_P(Tables, AddressedControl, ::testing::ValuesIn(AddressedControls()),
                         [](const auto& test) { return test.param.constant; });

TEST_F(PanelFileConformance, EachCommandButtonOnceOnItsPanel) {
    const std::vector<Button> buttons = CommandButtons();
    // 7 fixed buttons and 2 for each of 6 tanks make 19.
    ASSERT_EQ(buttons.size(), 19u);
    for (const Button& want : buttons) {
        SCOPED_TRACE(want.callback);
        // Gathers every control with this callback, whatever its panel or kind, so a second
        // carrier is noticed too.
        std::vector<std::pair<const PanelDef*, const ControlDef*>> carriers;
        for (const PanelDef& p : File().panels)
            for (const ControlDef& c : p.controls)
                if (c.callback == want.callback) carriers.emplace_back(&p, &c);
        // Fatal, because the checks below read the first carrier.
        ASSERT_EQ(carriers.size(), 1u);
        EXPECT_EQ(carriers[0].first->constant, want.panel);
        EXPECT_EQ(carriers[0].second->kind, Kind::Button);
        EXPECT_FALSE(carriers[0].second->dimmed);
    }
    // The loop finds this button by its callback only. This ties the constant to it as well: the
    // callback has one carrier, so the control found here must be the same one.
    const auto [panel, accept] = Find(File(), "ERRORTTPANEL_ACCEPT");
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(panel->constant, "ERRORTTPANEL");
    EXPECT_EQ(accept->callback, "BAceptar_Error_TT");
}

TEST_F(PanelFileConformance, FiveTimersOnTheMainPanelInTickOrder) {
    // Filled panel by panel and control by control, which is the file's order. The comparison
    // after the loops therefore checks the order as well as the set, and a sixth timer would fail
    // it.
    std::vector<std::string> callbacks;
    for (const PanelDef& p : File().panels)
        for (const ControlDef& c : p.controls) {
            if (c.kind != Kind::Timer) continue;
            SCOPED_TRACE(c.constant);
            callbacks.push_back(c.callback);
            EXPECT_EQ(p.constant, "MAINPANEL");
            EXPECT_TRUE(c.enabled);
            // Treatment and logging count each tick as one second; 25 and 26
            // keep one second until entry sets the sample time.
            EXPECT_EQ(c.interval, 1.0);
        }
    EXPECT_EQ(callbacks, std::vector<std::string>(kTimerCallbacks.begin(), kTimerCallbacks.end()));
    // The order alone does not show which constant belongs to the treatment callback, so it is
    // looked up by name.
    const auto [panel, treatment] = Find(File(), "MAINPANEL_TREATTIMER");
    ASSERT_NE(treatment, nullptr);
    EXPECT_EQ(treatment->callback, "Set_Point_And_Treatment_Time");
}

TEST_F(PanelFileConformance, OnlyTheKnownControlsCarryCallbacks) {
    // Starts with all five timers. The two that are also in the table of single controls are
    // skipped below, or they would be counted twice.
    std::vector<std::string> want(kTimerCallbacks.begin(), kTimerCallbacks.end());
    for (const Addressed& a : AddressedControls())
        if (!a.callback.empty() && a.kind != Kind::Timer) want.push_back(a.callback);
    for (const Button& b : CommandButtons()) want.push_back(b.callback);
    // Takes the callbacks of controls only; those for closing a window are checked with the panels
    // in load order.
    std::vector<std::string> got;
    for (const PanelDef& p : File().panels)
        for (const ControlDef& c : p.controls)
            if (!c.callback.empty()) got.push_back(c.callback);
    // Sorting makes the comparison ignore the file's order but still count repeats, so a callback
    // that is carried twice, left out or unknown fails it.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    // 5 timers, 111 other addressed controls and 19 buttons make 135. The 111 are 13 tank families
    // of 6 (78), one sensor family of 12, 15 single controls and 6 chart switches.
    EXPECT_EQ(want.size(), 135u);
    EXPECT_EQ(got, want);
}

// Goes through the whole file, so it also covers switches and lamps that the tables do not list.
TEST_F(PanelFileConformance, SwitchesAndLampsLoadOff) {
    for (const PanelDef& p : File().panels)
        for (const ControlDef& c : p.controls) {
            if (c.kind == Kind::Switch || c.kind == Kind::Led) {
                EXPECT_EQ(c.number_value, 0.0) << c.constant;
            }
        }
}

TEST_F(PanelFileConformance, RangesKeepTheArithmeticSound) {
    for (const RangeRule& rule : RangeRules()) {
        SCOPED_TRACE(rule.constant);
        const auto [panel, c] = Find(File(), rule.constant);
        ASSERT_NE(c, nullptr);
        // Both limits must be given in the file. The check is fatal because the lines below read
        // them.
        ASSERT_TRUE(c->min.has_value() && c->max.has_value());
        EXPECT_GE(*c->min, rule.min_low);
        EXPECT_LE(*c->min, rule.min_high);
        EXPECT_GE(*c->max, rule.max_low);
        EXPECT_LE(*c->max, rule.max_high);
        // A value at load outside its own limits would get past the four checks above.
        EXPECT_GE(c->number_value, *c->min);
        EXPECT_LE(c->number_value, *c->max);
    }
}

TEST_F(PanelFileConformance, TableAndChartsHaveTheirShape) {
    const auto [panel, table] = Find(File(), "TABLEPANEL_TABLE");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows, 30);
    EXPECT_EQ(table->columns, 13);
    // The time column and 12 sensors give the 13 columns. The titles use the padded form, "S01" to
    // "S12".
    std::vector<std::string> titles = {"Time"};
    for (int s = 1; s <= kSensors; ++s) titles.push_back(Sensor(s, true));
    EXPECT_EQ(table->column_titles, titles);
    EXPECT_FALSE(table->label.empty()) << "the saved image carries the label";

    for (int n = 1; n <= kTanks; ++n) {
        const std::string constant = "GRAPHPANEL" + Tank(n) + "_CHART";
        SCOPED_TRACE(constant);
        const auto [graph, chart] = Find(File(), constant);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->traces, 5);
        // Fatal, so that front() is never called on an empty list. The names must also match the
        // trace count checked above.
        ASSERT_EQ(chart->trace_names.size(), 5u);
        // Tank n has sensors 2n - 1 and 2n, and its chart starts with the odd one: S01 for tank 1,
        // S05 for tank 3, S11 for tank 6.
        EXPECT_EQ(chart->trace_names.front(), Sensor(2 * n - 1, true));
    }
}

}  // namespace
