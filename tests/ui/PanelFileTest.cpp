/*
 * Tests how a panel file is read and loaded, from damaged text through unreadable files to sound
 * ones. Damaged files are spliced together from raw strings so that each fault falls on a known
 * line, while the sound ones come from a TomlBuilder. The load tests call ui::LoadPanel, which
 * gives a positive panel handle or a negative error, and the failing cases compare what it wrote
 * to stderr. One test stops at ui::ReadPanelFile and looks at the parsed definition. The Engine is
 * reached through one global accessor, so callbacks and the data folder have to be set before the
 * load that depends on them.
 */
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/EngineFixture.h"
#include "tests/support/OddFiles.h"
#include "tests/support/TomlBuilder.h"
#include "ui/PanelFile.h"
#include "ui/Runtime.h"

namespace {

const std::string kHead =
    "format = 1\n"
    "[[panel]]\nconstant = \"P\"\nresource = 13\ntitle = \"t\"\nwidth = 10\nheight = 10\n";

std::string Control(const std::string& body) {
    return "[[panel.control]]\nx = 0\ny = 0\nwidth = 0\nheight = 0\n" + body;
}

// The panel of kHead and the control of kNumeric, for the sound files.
testing_support::TomlBuilder& AddHead(testing_support::TomlBuilder& toml) {
    // In TOML a bare key belongs to the table header above it, so the file-wide format is set
    // before the panel is opened.
    toml.Set("format", 1);
    // The builder is handed back so that a caller can go on setting keys of the panel just added.
    return testing_support::AddPanel(toml, "P", 13, "t", 10, 10);
}
// Gives the same constant, number, kind and type as kNumeric, so the sound and the damaged files
// describe one control.
testing_support::TomlBuilder& AddNumeric(testing_support::TomlBuilder& toml) {
    return testing_support::AddControl(toml, "P_A", 2, "numeric", "int");
}

struct Damage {
    // Becomes the last part of the test's name, so it must be unique and hold only characters that
    // GoogleTest allows there.
    const char* name;
    std::string text;
    int line;           // line the message must name
    const char* fault;  // what the message must say
};

class DamagedPanelFile : public testing_support::EngineFixture,
                         public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPanelFile, FailsTheLoadWithOneMessageNamingFileLineAndFault) {
    const Damage& d = GetParam();
    // With one callback registered, the UnknownCallback case is a failed lookup among known names
    // and not the result of an empty registry.
    ui::Engine::Get().RegisterCallback(
        "Known", [](int, int, int, ui::CallbackData*, int, int) { return 0; });
    // The same path string is loaded and expected at the head of the message, so the loader must
    // report it as it was given.
    const std::string path = WriteFile("damaged.uir", d.text);
    ::testing::internal::CaptureStderr();
    // 13 is the resource number in kHead; the NoMainPanel case has only a panel numbered 5.
    EXPECT_LT(ui::LoadPanel(0, path, 13), 0);
    if (d.line != 0) {
        // Must still fail, but without a second message; both loads lie inside the capture, so the
        // newline check below would notice one.
        EXPECT_LT(ui::LoadPanel(1, path, 13), 0);  // a damaged file is reported once
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A file without the panel asked for is sound at every line: it names none.
    const std::string where = d.line == 0 ? path + ": " : path + ":" + std::to_string(d.line) + ":";
    EXPECT_EQ(err.find(where), 0u) << err;
    EXPECT_NE(err.find(d.fault), std::string::npos) << err;
    // The first newline must be the last character. With no output both sides would be npos and
    // agree, so it is the check of the prefix that rules out silence.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one message: " << err;
}

const std::string kNumeric = "constant = \"P_A\"\nnumber = 2\nkind = \"numeric\"\ntype = \"int\"\n";

// The expected line depends on the kind of fault. A wrong key or value is reported at its own line
// (17), a control that is wrong as a whole at its header (8, or 17 for the second one), and a
// panel at its [[panel]] line (2).
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedPanelFile,
    ::testing::Values(
        Damage{"BadToml", kHead + "width = = 3\n", 8, ""},
        Damage{"DuplicateNumber",
               kHead + Control(kNumeric) +
                   Control("constant = \"P_B\"\nnumber = 2\nkind = \"led\"\ntype = \"int\"\n"),
               17, "duplicate control number 2"},
        Damage{"UnknownKind",
               kHead + Control("constant = \"P_A\"\nnumber = 2\nkind = \"knob\"\ntype = \"int\"\n"),
               8, "unknown kind 'knob'"},
        Damage{"UnknownType",
               kHead +
                   Control("constant = \"P_A\"\nnumber = 2\nkind = \"numeric\"\ntype = \"long\"\n"),
               8, "unknown type 'long'"},
        Damage{
            "TypeNotForKind",
            kHead + Control("constant = \"P_A\"\nnumber = 2\nkind = \"led\"\ntype = \"double\"\n"),
            8, "cannot hold type 'double'"},
        Damage{"UnknownCallback", kHead + Control(kNumeric + "callback = \"Nobody\"\n"), 8,
               "unknown callback 'Nobody'"},
        Damage{"MissingField",
               kHead + "[[panel.control]]\nconstant = \"P_A\"\nnumber = 2\nkind = \"numeric\"\n"
                       "type = \"int\"\nx = 0\nwidth = 0\nheight = 0\n",
               8, "missing field 'y'"},
        Damage{"UnknownKey", kHead + Control(kNumeric + "colour = \"red\"\n"), 17,
               "unknown key 'colour'"},
        Damage{"WrongValueType", kHead + Control(kNumeric + "min = \"low\"\n"), 17,
               "'min' must be a number"},
        Damage{
            "ButtonWithoutCallback",
            kHead + Control("constant = \"P_B\"\nnumber = 3\nkind = \"button\"\ntype = \"none\"\n"),
            8, "missing field 'callback'"},
        Damage{"PlaceWithoutY", kHead + "x = 5\n", 2, "missing field 'y' in panel"},
        Damage{"PanelColourNotRgb", kHead + "color = \"pink\"\n", 2, "unknown color 'pink'"},
        Damage{"DefaultButtonIsNoButton", kHead + "default_button = \"P_A\"\n" + Control(kNumeric),
               2, "default_button 'P_A' is no button of P"},
        Damage{"NoMainPanel",
               "format = 1\n[[panel]]\nconstant = \"Q\"\nresource = 5\ntitle = \"t\"\n"
               "width = 10\nheight = 10\n",
               0, "no panel with resource number 13"}),
    [](const auto& test) { return std::string(test.param.name); });

using PanelFileLoad = testing_support::EngineFixture;

TEST_F(PanelFileLoad, EveryFaultIsReportedInFileOrderAtItsLineAndColumn) {
    const std::string path = WriteFile(
        "faults.uir",
        "size = 3\n" + kHead + "colour = \"red\"\n" + Control(kNumeric + "min = \"low\"\n") +
            Control("constant = \"P_B\"\nnumber = 2\nkind = \"led\"\ntype = \"int\"\n") +
            Control("constant = \"P_C\"\nnumber = 3\nkind = \"knob\"\ntype = \"int\"\n") +
            "[[panel]]\nconstant = \"P_A\"\nresource = 13\ntitle = \"t\"\nwidth = 1\n");
    // A wrong key is reported where the key starts, a wrong value where the value starts: in min =
    // "low" the quote is column 7. A missing field has no place of its own, so its table's header
    // is named.
    const char* const faults[] = {
        ":1:1: unknown key 'size'",          ":9:1: unknown key 'colour' in panel",
        ":19:7: 'min' must be a number",     ":20:1: duplicate control number 2 on P (P_B)",
        ":29:1: unknown kind 'knob' of P_C", ":38:1: missing field 'height' in panel",
    };
    std::string expected;
    // The whole output is compared, so an extra, missing or reordered message fails the test.
    for (const char* fault : faults) expected += path + fault + "\n";
    ::testing::internal::CaptureStderr();
    EXPECT_LT(ui::LoadPanel(0, path, 13), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
}

// A panel file in the working folder that cannot be read is reported, at once,
// and not passed over for the installed one.
class UnusablePanelFile : public testing_support::EngineFixture,
                          public ::testing::WithParamInterface<testing_support::OddFile> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Has to be read before the next line changes the folder.
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    // The working folder belongs to the whole process, so leaving it changed would affect the
    // relative paths of later tests. The steps undo SetUp in reverse, with the base last.
    void TearDown() override {
        std::filesystem::current_path(home_);
        ui::Engine::Get().SetDataDir("");
        EngineFixture::TearDown();
    }
    std::filesystem::path home_;
};

TEST_P(UnusablePanelFile, IsReportedAtOnceAndNotPassedOver) {
    testing_support::TomlBuilder toml;
    AddHead(toml);
    AddNumeric(toml);
    const std::string sound = toml.Text();
    std::filesystem::create_directories(dir / "installed");
    // A sound copy that the loader could fall back on. If it did, LoadPanel would return a
    // positive handle and the test would fail.
    WriteFile("installed/P.uir", sound);
    ui::Engine::Get().SetDataDir((dir / "installed").string());
    // Sound but for its size: a comment that makes it larger than any panel file.
    testing_support::MakeOddFile("P.uir", GetParam(), sound, ui::kPanelFileLimit,
                                 "#" + std::string(4095, '-') + "\n");
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    int panel = 0;
    {
        // The inner block ends the life of release before the clock is read again, so its
        // destructor counts in the time taken.
        testing_support::FifoRelease release("P.uir");
        panel = ui::LoadPanel(0, "P.uir", 13);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(panel, 0);
    // A plain open of a FIFO for reading waits for a writer; the bound tells a load that gives up
    // at once from one that waits.
    EXPECT_LT(took, std::chrono::seconds(1));
    // No line number follows the name, since the fault lies in the file itself and not in its
    // text.
    EXPECT_EQ(err.find("P.uir: "), 0u) << err;
    EXPECT_NE(err.find(testing_support::OddFileFault(GetParam())), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Shapes, UnusablePanelFile, ::testing::ValuesIn(testing_support::kOddFiles),
                         [](const auto& test) { return testing_support::OddFileName(test.param); });

TEST_F(PanelFileLoad, PanelPlaceColourAndWindowBehaviourAreRead) {
    testing_support::TomlBuilder toml;
    AddHead(toml)
        .Set("x", 30)
        .Set("y", -4)
        .Set("color", "#C4d6f0")
        .Set("modal", true)
        .Set("alert", true)
        .Set("title_bar", false)
        .Set("default_button", "P_GO");
    AddNumeric(toml).Set("secret", true);
    // The panel names its default button by constant before this control appears in the file, and
    // the reader turns the name into control number 0. This test registers no callback Go:
    // ReadPanelFile accepts the name, whereas LoadPanel refuses an unknown one.
    testing_support::AddControl(toml, "P_GO", 0, "button", "none").Set("callback", "Go");
    const std::string path = WriteFile("placed.uir", toml.Text());
    const ui::Result<ui::PanelFileDef> r = ui::ReadPanelFile(path);
    ASSERT_TRUE(r) << r.error().message;
    const ui::PanelDef& p = r.value().panels.at(0);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, -4);
    // The colour is kept as written, with its mixed case.
    EXPECT_EQ(p.color, "#C4d6f0");
    EXPECT_TRUE(p.modal && p.alert);
    EXPECT_FALSE(p.title_bar);
    EXPECT_EQ(p.default_button, 0);  // control number 0 is a button like any other
    // The index is the place in the file, not the control number: entry 0 is P_A, whose number is
    // 2.
    EXPECT_TRUE(p.controls.at(0).secret);
}

TEST_F(PanelFileLoad, SoundFileLoadsEveryControlWithItsInitialState) {
    testing_support::TomlBuilder toml;
    AddHead(toml);
    AddNumeric(toml).Set("value", 7).Set("dimmed", true).Set("min", 0).Set("max", 9);
    testing_support::AddControl(toml, "P_T", 3, "text", "text").Set("value", "hello");
    testing_support::AddControl(toml, "P_TAB", 4, "table", "text")
        .Set("rows", 30)
        .Set("columns", 13);
    const std::string path = WriteFile("good.uir", toml.Text());
    const int panel = ui::LoadPanel(0, path, 13);
    ASSERT_GT(panel, 0);
    int value = 0, dimmed = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, 2, value), 0);
    EXPECT_EQ(value, 7);
    // An attribute written as a TOML boolean is read back as an int, true as 1.
    EXPECT_EQ(ui::GetCtrlAttribute(panel, 2, ui::ATTR_DIMMED, dimmed), 0);
    EXPECT_EQ(dimmed, 1);
    std::string text;
    EXPECT_EQ(ui::GetCtrlVal(panel, 3, text), 0);
    EXPECT_EQ(text, "hello");
    // Column 13, row 30 is the last cell of the table. text still holds hello from the read
    // before, so a call that left it untouched would be noticed.
    EXPECT_EQ(ui::GetTableCellVal(panel, 4, ui::MakePoint(13, 30), text), 0);
    EXPECT_EQ(text, "");
}

}  // namespace
