// The program's windows on a real X server with a window manager: a private
// Xvfb display with openbox, started here, driven by synthetic input through
// the server (xdotool) and read back from the server (xprop, xwininfo), as an
// operator's desktop would treat them.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "core/Quelmara.h"
#include "tests/qt/QtFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "ui/qt/Look.h"
#include "ui/qt/OperatorInput.h"

namespace {

using namespace qt_testing;

// These tests run the whole program against a display of their own. A global environment brings up
// the server and window manager, then the one QApplication, and takes them down in the opposite
// order. Each test hands its body to RunProgram, which runs it inside the program's event loop.
// Input mostly goes out through xdotool in screen coordinates, and results come back from the
// server's properties or from the panel model. Since the server, the window manager and Qt learn
// of a change at different moments, the bodies wait for a condition before they measure or click.
constexpr int kStartCode = 24681357;
// Both the server's screen argument and the bounds the tests check come from here, so a change of
// size stays consistent.
constexpr QSize kScreen(1366, 768);  // the private display's

// The controls an operator types or clicks into.
bool TakesInput(const ui::ControlDef& d) {
    // A numeric that is an indicator just displays a value, so a panel may lie over it; the
    // overlap tests leave it out.
    return d.kind == ui::ControlKind::Switch || d.kind == ui::ControlKind::Button ||
           (d.kind == ui::ControlKind::Numeric && !d.indicator);
}

// --- the X server -------------------------------------------------------

using testing_support::ChildOptions;
using testing_support::ChildProcess;
using testing_support::Stream;

// In starting order, the server before its window manager; StopDesktop relies on that order, and
// the watchdog walks the same list.
std::vector<std::unique_ptr<ChildProcess>> children;  // the display's, never outliving the test

// `keep` names the descriptors the child must still have open, such as the pipe end Xvfb reports
// on. The process is stored even when it fails to start, so a failed attempt is cleared away by
// StopDesktop.
bool Spawn(const std::vector<std::string>& args, std::vector<int> keep = {}) {
    children.push_back(std::make_unique<ChildProcess>(
        args,
        ChildOptions{.output = Stream::Shown, .keep = std::move(keep), .endsWithTest = true}));
    return children.back()->Started();
}

// What a tool writes; its errors are shown unless `quiet`.
std::string Output(const std::vector<std::string>& args, bool quiet = false) {
    // The exit status is dropped, so callers look for a marker in the text to tell a real answer
    // from a failed call.
    return testing_support::Run(args, {.errors = quiet ? Stream::Dropped : Stream::Shown}).output;
}

// Starts Xvfb on a display number it picks itself, then openbox on it.
bool StartDesktopOnce(std::string& error) {
    // Xvfb writes the display number it picked, and a newline, to the write end once it is ready,
    // so reading the pipe also waits for the server.
    int fds[2];
    // The comma expression stores the message and then yields false as the result.
    if (pipe(fds) != 0) return error = "no pipe", false;
    if (!Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                std::to_string(kScreen.width()) + "x" + std::to_string(kScreen.height()) + "x24",
                "-nolisten", "tcp"},
               {fds[1]}))
        return error = "cannot start Xvfb", false;
    // With this copy still open the read below would not see the end of the pipe if Xvfb died, and
    // would block instead of returning an empty number.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return error = "Xvfb did not start (is it installed?)", false;
    // Neither openbox, the tools nor QApplication is given a display by argument; they take it
    // from this variable, so it has to be set before any of them starts. A number read as 5
    // becomes ":5".
    setenv("DISPLAY", (":" + number).c_str(), 1);
    if (!Spawn({"openbox"})) return error = "cannot start openbox", false;
    // A running window manager announces itself with this root property. Up to 100 tries, 100 ms
    // apart, give it about ten seconds plus the time of the xprop calls; until then errors are
    // expected, hence the quiet call.
    for (int i = 0; i < 100; ++i) {
        if (Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, true).find("window id") !=
            std::string::npos)
            return true;
        usleep(100'000);
    }
    return error = "openbox did not come up (are openbox and x11-utils installed?)", false;
}

// Declared ahead because StartDesktop clears a failed attempt with it.
void StopDesktop();

// Several servers starting at once on a busy machine can trip over each other's
// display numbers; a fresh start on another number is then all it takes.
bool StartDesktop(std::string& error) {
    // Each failed attempt is stopped completely before the next, so `children` starts empty again.
    // After the third, `error` still holds the last reason for the caller to print.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartDesktopOnce(error)) return true;
        std::fprintf(stderr, "desktop tests: %s; starting the display again\n", error.c_str());
        StopDesktop();
    }
    return false;
}

// Goes backwards so that openbox ends before the server it is connected to, with up to ten seconds
// for each process.
void StopDesktop() {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->Stop(std::chrono::seconds(10));
    children.clear();
}

// Handles SIGALRM. It uses write and _exit, not printf and exit, because a signal can arrive in
// the middle of a library call that holds a lock.
void Watchdog(int) {
    const char text[] = "\nwatchdog: the test did not finish in time\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    for (const auto& child : children) child->Signal(SIGKILL);
    // This skips destructors and exit handlers, which is why the children are killed by hand just
    // before.
    _exit(3);
}

// --- reading the server --------------------------------------------------

using Wid = unsigned long;

// The id of the program's own window, not of the frame openbox puts around it. winId creates the
// native window first if the widget has none yet.
Wid Id(const QWidget* w) { return static_cast<Wid>(w->winId()); }

// Takes the part after '#' of a line such as "window id # 0x1400007, 0x1600003" and splits it at
// the commas. stoul skips the leading blank and accepts the 0x. Without a '#' the property is
// absent and the list is empty.
std::vector<Wid> Stacking() {  // bottom first
    std::vector<Wid> ids;
    std::string text = Output({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    const auto hash = text.find('#');
    if (hash == std::string::npos) return ids;
    std::istringstream in(text.substr(hash + 1));
    std::string item;
    while (std::getline(in, item, ',')) ids.push_back(std::stoul(item, nullptr, 16));
    return ids;
}

// A higher index is nearer the viewer. -1 means the window manager does not list the window, which
// the tests use to see that a hidden panel is really gone. Each call asks the server afresh.
int StackIndex(Wid id) {
    const auto ids = Stacking();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return static_cast<int>(i);
    return -1;
}

// Lower case with no padding, the way xprop prints window ids, so the result can be searched for
// in its output.
std::string Hex(Wid id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Returns xprop's whole line, name included. A property that is not set gives a line without '=',
// which callers use to tell the two apart.
std::string Property(Wid id, const std::string& name) {
    return Output({"xprop", "-id", std::to_string(id), name});
}

// Picks the integers out of text: "= 1, 1, 22, 5" gives 1, 1, 22, 5. The added blank ends a number
// that stands last. A minus counts when it opens a number; one with no digits after it is dropped.
std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    std::string digits;
    for (char c : text + " ") {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 || (c == '-' && digits.empty())) {
            digits += c;
        } else if (!digits.empty() && digits != "-") {
            out.push_back(std::stoi(digits));
            digits.clear();
        } else {
            digits.clear();
        }
    }
    return out;
}

// The window's panel area as the server has it, on the screen.
QRect Area(Wid id) {
    // These are the coordinates of the window's content without the frame. stoi skips the blanks
    // after a label and stops at the end of the number; a label that is not found counts as 0.
    const std::string info = Output({"xwininfo", "-id", std::to_string(id)});
    auto field = [&](const std::string& name) {
        const auto at = info.find(name);
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + name.size()));
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
            field("Height:")};
}

// left, right, top, bottom of the window manager's frame.
std::vector<int> FrameExtents(Wid id) {
    std::string text = Property(id, "_NET_FRAME_EXTENTS");
    const auto eq = text.find('=');
    std::vector<int> e = eq == std::string::npos ? std::vector<int>{} : Numbers(text.substr(eq));
    // An unframed window, or one not framed yet, thus reads as four zeros and callers can index
    // freely. A zero at index 2 means no title bar, provided the window was first waited for with
    // Placed.
    e.resize(4, 0);
    return e;
}

// The window manager has framed the window, and the program knows where it is.
bool Placed(const QWidget* w) {
    // geometry() is Qt's idea of the content area, updated by events from the server. While it
    // differs from the server's answer, the window is still being moved or framed and positions
    // taken from it would be stale.
    const Wid id = Id(w);
    return Property(id, "_NET_FRAME_EXTENTS").find('=') != std::string::npos &&
           Area(id) == w->geometry();
}

// Grows the content area by the extents. An area at 100,80 of 400x300 with extents 1, 1, 20, 5
// gives a frame at 99,60 of 402x325.
QRect Frame(Wid id) {
    const auto e = FrameExtents(id);
    return Area(id).adjusted(-e[0], -e[2], e[1], e[3]);
}

// A failing command is reported with its full text, but the assertion returns from this helper
// alone; the test body goes on after it.
void Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::string command;
    for (const std::string& a : args) command += " " + a;
    ASSERT_EQ(testing_support::Run(args).status, 0) << command;
}

// Move and press go in one xdotool call, in screen coordinates; button 1 is the left one.
void Click(QPoint at) {
    Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

// After an input whose right answer is that nothing changes there is no
// condition to wait for: this is the time in which the window manager and the
// program would have answered it.
void GiveTime(int ms) { QTest::qWait(ms); }

// Waits with qWait because the test body itself runs inside an event: a plain sleep would stop the
// windows from answering. The condition is tried before the first wait, so one that already holds
// costs no delay. A slow condition can overrun `ms`, as the clock is read between tries.
bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(30);
    }
    return true;
}

// --- the program on it ---------------------------------------------------

std::string missingTool;  // a tool the desktop needs that is not installed

// Gives each test its own folder with installed data files. The lookups by constant are meant for
// use inside RunProgram's body, and the constant has to exist, as the results are used at once.
class DesktopTest : public QtFixture {
protected:
    void SetUp() override {
        // Without the tools the environment made no QApplication, so the skip has to come before
        // the fixture's own set-up. TearDown runs even after a skip and repeats the check, as
        // there is nothing to undo.
        if (!missingTool.empty())
            GTEST_SKIP() << missingTool << " is not installed (scripts/setup.sh installs it)";
        QtFixture::SetUp();
        previous_ = std::filesystem::current_path();
        // The codes given here are the ones the tests enter: kStartCode on the start panel, and
        // 1111 in the configuration window to unlock its set points.
        const testing_support::Finished install = testing_support::Run(
            {"bash", QUELMARA_SOURCE_DIR "/scripts/install-data.sh", dir.string()},
            {.environment = {"QM_START_CODE=" + std::to_string(kStartCode), "QM_CONTROL_CODE=1111",
                             "QM_CAL_CODE=2222"}});
        ASSERT_EQ(install.status, 0);
        // The program and the tests name data files relative to the current folder, so it must be
        // the one just filled.
        std::filesystem::current_path(dir);
        ui::Engine::Get().SetDataDir(QUELMARA_DATA_DIR);
        RegisterQuelmaraCallbacks();
    }
    void TearDown() override {
        if (!missingTool.empty()) return;
        std::filesystem::current_path(previous_);
        QtFixture::TearDown();
    }

    // Runs the program; `inside` runs on its loop once the start screen is up.
    void RunProgram(std::function<void()> inside) {
        // The posted callback sets a zero timer, so `inside` runs as an ordinary event of the
        // running loop. It is copied because it is called later; what a test captures by reference
        // stays valid, since RunProgram returns after the program has ended.
        ui::Engine::Get().Post([this, inside] {
            QTimer::singleShot(0, [this, inside] {
                // These are EXPECTs on purpose: an ASSERT would return from the callback before
                // the quit below, and the program's loop would keep running.
                EXPECT_TRUE(WaitFor([&] {
                    return StackIndex(Id(Main())) >= 0 && StackIndex(Id(Win("STARTPANEL"))) >= 0;
                })) << "the start screen did not come up";
                EXPECT_TRUE(WaitFor([&] {
                    return Placed(Main()) && Placed(Win("STARTPANEL")) &&
                           Win("STARTPANEL")->isActiveWindow();
                })) << "the start screen did not take the keyboard";
                inside();
                // Reached even when an ASSERT cuts the body short, since that returns from
                // `inside` alone. A test that already ended the program through a close box is
                // left as it is.
                if (!ui::Engine::Get().QuitRequested()) ui::QuitUserInterface(0);
            });
        });
        EXPECT_EQ(QuelmaraMain(0, nullptr), 0);
    }

    ui::Panel* P(const std::string& constant) {
        return ui::Engine::Get().FindPanelByConstant(constant);
    }
    ui::qt::PanelWindow* Win(const std::string& constant) { return Window(P(constant)->handle); }
    ui::qt::PanelWindow* Main() { return Win("MAINPANEL"); }
    ui::Control* C(const std::string& panel, const std::string& constant) {
        return P(panel)->FindByConstant(constant);
    }

    // A control's rectangle on the screen, from where the server put its panel.
    QRect OnScreen(const std::string& panel, const ui::ControlDef& d) {
        // A control's definition is relative to its panel's content: 30,40 in a panel at 200,50 is
        // 230,90 on the screen. The panel must be shown and placed first.
        const QRect area = Area(Id(Win(panel)));
        return {area.x() + d.x, area.y() + d.y, d.width, d.height};
    }
    QPoint Centre(const std::string& panel, const std::string& constant) {
        return OnScreen(panel, *C(panel, constant)->def).center();
    }

    // The controls of the tank columns that take input.
    std::vector<QRect> TankControls() {
        // The frames on the main panel mark the columns. An input belongs to a column when its
        // whole rectangle lies within the frame; one that sticks out is not listed.
        std::vector<QRect> out;
        std::vector<QRect> columns;
        for (const ui::Control& c : P("MAINPANEL")->controls)
            if (c.def->kind == ui::ControlKind::Frame)
                columns.push_back(OnScreen("MAINPANEL", *c.def));
        for (const ui::Control& c : P("MAINPANEL")->controls) {
            const QRect r = OnScreen("MAINPANEL", *c.def);
            for (const QRect& column : columns)
                if (TakesInput(*c.def) && column.contains(r)) out.push_back(r);
        }
        return out;
    }

    // Gets past the start panel without the keyboard, for tests about something else. The model
    // hides the panel at once, while the server's list follows later and needs the wait; until
    // then clicks could still meet the start window.
    void Enter() {
        ui::Panel* start = P("STARTPANEL");
        ui::qt::OperatorInput::Commit(start->handle,
                                      C("STARTPANEL", "STARTPANEL_CODE")->def->number, kStartCode);
        ui::qt::OperatorInput::Press(start->handle,
                                     C("STARTPANEL", "STARTPANEL_ENTER")->def->number);
        ASSERT_FALSE(start->shown);
        ASSERT_TRUE(WaitFor([&] { return StackIndex(Id(Win("STARTPANEL"))) < 0; }));
    }

    // The entry field of a numeric control, and a spot at the start of its text.
    QLineEdit* Edit(const std::string& panel, const std::string& constant) {
        return front->Find(P(panel)->handle, C(panel, constant)->def->number)
            ->findChild<QLineEdit*>();
    }
    // Four pixels in from the left edge, halfway down. A field at 50,60 and 24 high in a window at
    // 300,200 is clicked at 354,272, which puts the cursor before the first character.
    QPoint TextStart(QWidget* w) {
        return Area(Id(w->window())).topLeft() + w->mapTo(w->window(), QPoint(4, w->height() / 2));
    }
    // The number of the control that has the keyboard, or 0.
    static int Focused() {
        // The keyboard usually sits in an inner widget such as a line edit, so the search climbs
        // through the parents to the control that holds it.
        for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
            if (auto* control = dynamic_cast<ui::qt::ControlWidget*>(w)) return control->Number();
        return 0;
    }

    // Returns once the window is stacked, framed and at a position both sides agree on, so that
    // Area, Frame and OnScreen can be used straight after.
    void Show(const std::string& panel) {
        ui::DisplayPanel(P(panel)->handle);
        ASSERT_TRUE(WaitFor([&] { return StackIndex(Id(Win(panel))) >= 0 && Placed(Win(panel)); }))
            << panel;
    }

    std::filesystem::path previous_;
};

const char* const kCharts[] = {"GRAPHPANELT1", "GRAPHPANELT2", "GRAPHPANELT3",
                               "GRAPHPANELT4", "GRAPHPANELT5", "GRAPHPANELT6"};
// The first entry is the one AlarmsInViewTest raises before the window under test opens.
const char* const kAlerts[] = {"ALARMTMAXPANEL", "ALARMTMINPANEL", "ERRORTTPANEL"};

TEST_F(DesktopTest, BeforeEntryNoClickOrTabReachesTheMainPanel) {
    RunProgram([&] {
        const char* targets[] = {"MAINPANEL_READSWITCH",  "MAINPANEL_OPENTABLE",
                                 "MAINPANEL_MODE_T1",     "MAINPANEL_SWITCH_T2",
                                 "MAINPANEL_SETPOINT_T4", "MAINPANEL_OPENGRAPH_T6"};
        // A control may keep its value in either field; the sum lets one comparison serve both
        // kinds.
        auto value = [&](const char* t) {
            return C("MAINPANEL", t)->int_value + C("MAINPANEL", t)->real_value;
        };
        std::map<std::string, double> before;
        for (const char* t : targets) before[t] = value(t);
        for (const char* t : targets) {
            Click(Centre("MAINPANEL", t));
            GiveTime(150);
            // Had the click moved the keyboard to the main panel, the tabs would walk through its
            // controls and the space would work the one reached, which the value check at the end
            // would show.
            for (int i = 0; i < 4; ++i) Xdo({"key", "Tab"});
            Xdo({"key", "space"});
            GiveTime(150);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == nullptr || focus->window() != Main())
                << "after a click on " << t << " the keyboard is at "
                << focus->metaObject()->className() << " "
                << focus->parentWidget()->objectName().toStdString();
        }
        for (const char* t : targets) EXPECT_EQ(value(t), before[t]) << t;
        for (const char* p : {"TABLEPANEL", "GRAPHPANELT6"}) EXPECT_FALSE(P(p)->shown) << p;
        EXPECT_TRUE(P("STARTPANEL")->shown);
        EXPECT_GT(StackIndex(Id(Win("STARTPANEL"))), StackIndex(Id(Main())));
    });
}

TEST_F(DesktopTest, BeforeEntryTheMainPanelsCloseBoxEndsTheProgram) {
    RunProgram([&] {
        const Wid main = Id(Main());
        const QRect frame = Frame(main);
        // openbox puts the close box at the right end of the title bar.
        Click({frame.right() - 8, frame.top() + FrameExtents(main)[2] / 2});
        // The click reaches openbox, which sends the program a close request; the answer comes
        // some events later.
        EXPECT_TRUE(WaitFor([] { return ui::Engine::Get().QuitRequested(); }))
            << "the close request was dropped";
    });
}

TEST_F(DesktopTest, TheCodeTypedWithEnterAndEnterAgainEnters) {
    RunProgram([&] {
        auto* field = Win("STARTPANEL")->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        Xdo({"type", "--delay", "20", std::to_string(kStartCode)});
        // Typing arrives key by key, so the echo is checked after the last digit is in.
        ASSERT_TRUE(WaitFor([&] { return field->text() == QString::number(kStartCode); }))
            << field->text().toStdString();
        EXPECT_EQ(field->echoMode(), QLineEdit::Password) << "the code shows while typed";
        // The code contains a 4, so finding none in the displayed text shows that the digits are
        // masked.
        EXPECT_EQ(field->displayText().indexOf('4'), -1);
        // The first Return commits the code and leaves the panel up; the second one enters.
        Xdo({"key", "Return"});
        GiveTime(200);
        EXPECT_TRUE(P("STARTPANEL")->shown);
        EXPECT_EQ(field->displayText().indexOf('4'), -1) << "the code shows once committed";
        Xdo({"key", "Return"});
        EXPECT_TRUE(WaitFor([&] { return !P("STARTPANEL")->shown; })) << "the second Enter";
        // Entered: the main panel's controls answer again.
        ASSERT_TRUE(WaitFor([&] { return StackIndex(Id(Win("STARTPANEL"))) < 0; }));
        const int before = C("MAINPANEL", "MAINPANEL_MODE_T1")->int_value;
        Click(Centre("MAINPANEL", "MAINPANEL_MODE_T1"));
        EXPECT_TRUE(
            WaitFor([&] { return C("MAINPANEL", "MAINPANEL_MODE_T1")->int_value != before; }));
    });
}

// A click into a field that holds 0, then typing: what was typed, not the 0
// joined to it (12340, 20).
TEST_F(DesktopTest, AClickIntoAFieldThenTypingGivesWhatWasTyped) {
    RunProgram([&] {
        QLineEdit* code = Edit("STARTPANEL", "STARTPANEL_CODE");
        Click(TextStart(code));
        ASSERT_TRUE(WaitFor([&] { return code->hasFocus(); }));
        Xdo({"type", "--delay", "20", std::to_string(kStartCode)});
        Xdo({"key", "Return"});
        ASSERT_TRUE(WaitFor([&] { return C("STARTPANEL", "STARTPANEL_CODE")->int_value != 0; }));
        EXPECT_EQ(C("STARTPANEL", "STARTPANEL_CODE")->int_value, kStartCode);
        Xdo({"key", "Return"});
        ASSERT_TRUE(WaitFor([&] { return !P("STARTPANEL")->shown; })) << "Enter, Enter enters";

        ui::Control* time = C("MAINPANEL", "MAINPANEL_DURATION_T1");
        QLineEdit* field = Edit("MAINPANEL", "MAINPANEL_DURATION_T1");
        // The test means something only if the field really starts with a 0 that typing could be
        // joined to.
        ASSERT_EQ(field->text(), "0");
        // The cursor lands before the 0, so without the old text being replaced the 2 would read
        // as 20.
        Click(TextStart(field));
        ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
        Xdo({"type", "2"});
        Xdo({"key", "Return"});
        EXPECT_TRUE(WaitFor([&] { return time->int_value != 0; }));
        EXPECT_EQ(time->int_value, 2);
        EXPECT_EQ(field->text(), "2");
    });
}

// Tab goes down a tank's column as the operator sets a treatment: the time
// before the switch that starts it.
TEST_F(DesktopTest, TabReachesATanksTimeBeforeItsTreatmentSwitch) {
    RunProgram([&] {
        Enter();
        for (int t = 1; t <= 6; ++t) {
            const std::string tank = "_T" + std::to_string(t);
            auto number = [&](const std::string& name) {
                return C("MAINPANEL", "MAINPANEL_" + name + tank)->def->number;
            };
            // Starts each column from a known control, so a wrong Tab stop in one tank does not
            // carry over to the next.
            Click(TextStart(Edit("MAINPANEL", "MAINPANEL_OUTPUT" + tank)));
            ASSERT_TRUE(WaitFor([&] { return Focused() == number("OUTPUT"); })) << tank;
            for (const char* next : {"MODE", "DURATION", "SWITCH"}) {
                Xdo({"key", "Tab"});
                EXPECT_TRUE(WaitFor([&] { return Focused() == number(next); }))
                    << "Tab to " << next << tank << ", the keyboard is at " << Focused();
            }
        }
    });
}

TEST_F(DesktopTest, ChildPanelsStayAboveTheMainPanelAndGoWithIt) {
    RunProgram([&] {
        Enter();
        std::vector<std::string> shown = {"TABLEPANEL", "CONFIGPANEL", "ERRORTTPANEL"};
        shown.insert(shown.end(), std::begin(kCharts), std::end(kCharts));
        for (const auto& p : shown) Show(p);
        const Wid main = Id(Main());
        // The main panel's title bar, then a spot of it that no window covers.
        const QRect mainFrame = Frame(main);
        // Clicking the title bar is the usual way to raise a window, so this would bring the main
        // panel over any window not tied to it.
        Click({mainFrame.center().x(), mainFrame.top() + 8});
        GiveTime(300);
        for (const auto& p : shown) {
            EXPECT_GT(StackIndex(Id(Win(p))), StackIndex(main))
                << p << " went under the main panel";
            EXPECT_NE(Property(Id(Win(p)), "WM_TRANSIENT_FOR").find(Hex(main)), std::string::npos)
                << p << " does not belong to the main panel";
        }
        // Minimising the owner should take its transient windows along. The sync covers the main
        // window alone, so the others are waited for one by one.
        Xdo({"windowminimize", "--sync", std::to_string(main)});
        for (const auto& p : shown)
            EXPECT_TRUE(WaitFor([&] {
                return Property(Id(Win(p)), "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") !=
                       std::string::npos;
            })) << p
                << " stayed on the screen with the main panel minimised";
    });
}

TEST_F(DesktopTest, AlarmErrorAndChartPanelsOpenInPlacesOfTheirOwn) {
    RunProgram([&] {
        Enter();
        for (const char* p : kCharts) Show(p);
        for (const char* p : kAlerts) Show(p);
        const QRect screen(QPoint(0, 0), kScreen);
        const std::vector<QRect> controls = TankControls();
        // Guards the loops below: with few or no controls found, they would pass without comparing
        // anything.
        ASSERT_GE(controls.size(), 30u);
        std::vector<QRect> alerts;
        for (const char* p : kAlerts) {
            const QRect r = Frame(Id(Win(p)));
            EXPECT_TRUE(screen.contains(r)) << p;
            for (const QRect& c : controls)
                EXPECT_FALSE(r.intersects(c)) << p << " covers a control";
            // Each panel is compared with those already collected and added afterwards, so each
            // pair is checked once and none with itself.
            for (const QRect& other : alerts) EXPECT_FALSE(r.intersects(other)) << p;
            alerts.push_back(r);
            // It cannot be closed: no title bar, so no close box.
            EXPECT_EQ(FrameExtents(Id(Win(p)))[2], 0) << p;
        }
        std::vector<QRect> charts;
        for (const char* p : kCharts) {
            const QRect r = Frame(Id(Win(p)));
            EXPECT_TRUE(screen.contains(r)) << p;
            for (const QRect& a : alerts) EXPECT_FALSE(r.intersects(a)) << p << " covers an alarm";
            // However many charts are open, every tank's Chart button stays in reach.
            for (int t = 1; t <= 6; ++t) {
                const std::string button = "MAINPANEL_OPENGRAPH_T" + std::to_string(t);
                EXPECT_FALSE(r.intersects(OnScreen("MAINPANEL", *C("MAINPANEL", button)->def)))
                    << p << " covers " << button;
            }
            // Cascaded: every title bar stays in view under the later ones.
            for (const QRect& other : charts) EXPECT_GE(std::abs(r.top() - other.top()), 16) << p;
            charts.push_back(r);
        }
    });
}

TEST_F(DesktopTest, AnAlarmShownAgainStaysOnTopWithoutTakingTheKeyboard) {
    RunProgram([&] {
        Enter();
        Show("CONFIGPANEL");
        // Puts the keyboard in the configuration window first, so that a new alarm has something
        // to take it from.
        QApplication::setActiveWindow(Win("CONFIGPANEL"));
        ASSERT_TRUE(WaitFor([&] { return Win("CONFIGPANEL")->isActiveWindow(); }));
        Show("ALARMTMAXPANEL");
        const Wid alarm = Id(Win("ALARMTMAXPANEL")), config = Id(Win("CONFIGPANEL"));
        EXPECT_GT(StackIndex(alarm), StackIndex(config)) << "a new alarm comes up on top";
        EXPECT_TRUE(Win("CONFIGPANEL")->isActiveWindow()) << "the alarm took the keyboard";
        // The operator goes on in the configuration window: the alarm stays over it...
        Click({Frame(config).center().x(), Frame(config).top() + 8});
        GiveTime(300);
        EXPECT_GT(StackIndex(alarm), StackIndex(config));
        // ...and the next control ticks leave the keyboard where it is.
        for (int tick = 0; tick < 3; ++tick) ui::DisplayPanel(P("ALARMTMAXPANEL")->handle);
        GiveTime(300);
        EXPECT_TRUE(Win("CONFIGPANEL")->isActiveWindow());
        EXPECT_GT(StackIndex(alarm), StackIndex(config));
    });
}

// Whatever the operator clicks in a window, no alarm or error panel goes
// under it, and no control of the window lies under one of them.
class AlarmsInViewTest : public DesktopTest, public testing::WithParamInterface<const char*> {};

TEST_P(AlarmsInViewTest, NoWindowHidesAnAlarmAndNoControlLiesUnderOne) {
    const std::string window = GetParam();
    RunProgram([&] {
        Enter();
        // One alarm is up before the window opens, the others come after.
        Show(kAlerts[0]);
        Show(window);
        // The first alarm is displayed a second time here, now with the window open, so both a
        // repeated and a new alarm are covered.
        for (const char* p : kAlerts) Show(p);
        const Wid id = Id(Win(window));
        std::vector<QRect> inputs;
        for (const ui::Control& c : P(window)->controls)
            if (TakesInput(*c.def)) inputs.push_back(OnScreen(window, *c.def));
        const QRect area = Area(id), frame = Frame(id);
        // Spread over the window because a click on a heading, the bare body or a control can be
        // handled by different widgets, and each could raise the window.
        const std::vector<QPoint> clicks = {
            {frame.center().x(), frame.top() + 8},  // the title bar or heading
            area.center(),                          // the body
            {area.left() + area.width() / 4, area.top() + area.height() / 3},
            OnScreen(window, *P(window)->controls.front().def)
                .center(),  // a frame, a chart, a grid
        };
        for (const QPoint& at : clicks) {
            Click(at);
            GiveTime(250);
            // An assertion, since the checks after it make sense only while the window is open.
            ASSERT_TRUE(P(window)->shown) << "a click closed it";
            for (const char* a : kAlerts) {
                const Wid alert = Id(Win(a));
                const QRect r = Frame(alert);
                // An alarm may be lower in the stack than a window it does not overlap; what
                // counts is that no window covers it.
                for (const Wid other : {id, Id(Main())})
                    EXPECT_TRUE(StackIndex(other) < StackIndex(alert) ||
                                !Frame(other).intersects(r))
                        << a << " went under a window after a click at " << at.x() << "," << at.y();
                for (const QRect& input : inputs)
                    EXPECT_FALSE(input.intersects(r)) << a << " covers a control of " << window;
            }
            for (const char* a : kAlerts)
                EXPECT_FALSE(Win(a)->isActiveWindow()) << a << " took the keyboard";
        }
        // Looked up through the window itself, so the check follows whichever control the panel
        // uses to close.
        const ui::Control* close = P(window)->Find(Win(window)->CloseButton());
        for (const char* a : kAlerts)
            EXPECT_FALSE(OnScreen(window, *close->def).intersects(Frame(Id(Win(a)))))
                << a << " covers the Close button";
    });
}

INSTANTIATE_TEST_SUITE_P(Windows, AlarmsInViewTest,
                         testing::Values("TABLEPANEL", "CONFIGPANEL", "GRAPHPANELT1",
                                         "GRAPHPANELT6"));

TEST_F(DesktopTest, AChartWindowHasNoMinimiseBoxAndTheConsoleStaysUp) {
    RunProgram([&] {
        Enter();
        for (const char* p : kCharts) Show(p);
        for (const char* p : kAlerts) Show(p);
        // Also shows that extents are being read at all; without it, the zeros expected below
        // could come from a missing property.
        EXPECT_GT(FrameExtents(Id(Main()))[2], 0) << "the main panel keeps its title bar";
        for (const char* p : kCharts) {
            // No title bar, so no minimise box, which in openbox would take the
            // main panel and every other window with it.
            EXPECT_EQ(FrameExtents(Id(Win(p)))[2], 0) << p;
            // Where a title bar's boxes would be.
            const QRect r = Frame(Id(Win(p)));
            Click({r.right() - 30, r.top() + 6});
            GiveTime(200);
        }
        std::vector<std::string> all = {"MAINPANEL"};
        all.insert(all.end(), std::begin(kCharts), std::end(kCharts));
        all.insert(all.end(), std::begin(kAlerts), std::end(kAlerts));
        for (const auto& p : all)
            EXPECT_EQ(Property(Id(Win(p)), "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN"),
                      std::string::npos)
                << p << " was minimised";
    });
}

TEST_F(DesktopTest, PanelsOpenWhereTheMainPanelWasMoved) {
    RunProgram([&] {
        Enter();
        // Shown and hidden at its first place, before the operator moves the main panel.
        Show("GRAPHPANELT3");
        const QPoint chartBefore = Area(Id(Win("GRAPHPANELT3"))).topLeft();
        ui::HidePanel(P("GRAPHPANELT3")->handle);
        // The hidden window must be off the server's list before the main panel moves, so that
        // showing it again is a real new placement.
        ASSERT_TRUE(WaitFor([&] { return StackIndex(Id(Win("GRAPHPANELT3"))) < 0; }));
        const Wid main = Id(Main());
        const QPoint before = Area(main).topLeft();
        Xdo({"windowmove", "--sync", std::to_string(main), "200", "1"});
        ASSERT_TRUE(WaitFor([&] { return Area(main).topLeft() != before && Placed(Main()); }));
        // Measured from the server, not taken from the numbers given to xdotool, because the
        // window manager may place the window a little differently.
        const QPoint moved = Area(main).topLeft() - before;
        const QRect screen(QPoint(0, 0), kScreen);
        // Keeps a shifted panel on the screen: one 400 wide wanted at x 1100 is expected at 966 on
        // the 1366 wide display. It compares content areas, without frames.
        auto clamped = [&](QPoint at, QSize size) {
            return QPoint(std::clamp(at.x(), 0, screen.width() - size.width()),
                          std::clamp(at.y(), 0, screen.height() - size.height()));
        };
        Show("GRAPHPANELT3");
        const QRect chart = Area(Id(Win("GRAPHPANELT3")));
        EXPECT_EQ(chart.topLeft(), clamped(chartBefore + moved, chart.size()));
        const std::vector<QRect> controls = TankControls();
        for (const char* p : kAlerts) {
            Show(p);
            const ui::PanelDef& d = *P(p)->def;
            const QRect r = Area(Id(Win(p)));
            // The panel file gives these panels a position, which both dereferences need; the
            // expected place is that position plus the main panel's shift.
            EXPECT_EQ(r.topLeft(), clamped(QPoint(*d.x, *d.y) + moved, r.size())) << p;
            for (const QRect& c : controls)
                EXPECT_FALSE(r.intersects(c)) << p << " covers a control";
        }
    });
}

// Escape closes a window as its Close button does; in the configuration
// window that saves, with what was being typed.
TEST_F(DesktopTest, EscapeClosesAWindowAsItsCloseButtonDoes) {
    RunProgram([&] {
        Enter();
        for (const char* p : {"TABLEPANEL", "GRAPHPANELT2"}) {
            Show(p);
            // A click in the body gives the window the keyboard, which Escape needs to reach it.
            Click(Area(Id(Win(p))).center());
            ASSERT_TRUE(WaitFor([&] { return Win(p)->isActiveWindow(); })) << p;
            Xdo({"key", "Escape"});
            EXPECT_TRUE(WaitFor([&] { return !P(p)->shown; })) << p;
        }
        Show("CONFIGPANEL");
        ui::qt::OperatorInput::Commit(P("CONFIGPANEL")->handle,
                                      C("CONFIGPANEL", "CONFIGPANEL_CTRLCODE")->def->number, 1111);
        ui::Control* sp = C("CONFIGPANEL", "CONFIGPANEL_SETPOINT1_T1");
        // Waits for the model and the widget, since a click on a field that is still disabled
        // would be lost.
        ASSERT_TRUE(WaitFor([&] {
            return !sp->dimmed &&
                   front->Find(P("CONFIGPANEL")->handle, sp->def->number)->isEnabled();
        })) << "the control code did not unlock";
        const QRect field = OnScreen("CONFIGPANEL", *sp->def);  // the entry, right of its label
        Click({field.right() - 40, field.center().y()});
        // Selects the old value so that the typed digits replace it.
        Xdo({"key", "ctrl+a"});
        Xdo({"type", "--delay", "20", "123"});
        // No Return comes first, so the close has to commit the field before it saves; the value
        // and the file are both checked for it.
        Xdo({"key", "Escape"});
        EXPECT_TRUE(WaitFor([&] { return !P("CONFIGPANEL")->shown; }));
        EXPECT_EQ(sp->real_value, 123.0);
        const std::string text = TempFolder::Read("Qmdll.txt");
        EXPECT_NE(text.find("123"), std::string::npos) << text;
    });
}

// Sets up once for the whole run. A missing tool makes the tests skip, while tools that are there
// but give no working display end the run with a failure.
class Desktop : public testing::Environment {
public:
    void SetUp() override {
        // Without the tools (scripts/setup.sh installs them) there is no desktop to test on.
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
            if (!testing_support::OnPath(tool)) {
                missingTool = tool;
                return;
            }
        std::string error;
        // One limit for all the start attempts together; setting it to 0 afterwards cancels it
        // before the tests begin.
        alarm(kWatchdogSeconds);
        const bool started = StartDesktop(error);
        alarm(0);
        if (!started) {
            std::fprintf(stderr, "desktop tests: %s\n", error.c_str());
            std::exit(1);
        }
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and outlast this method.
        static int argc = 1;
        static char name[] = "desktop_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        // Tests hide and close windows all the time; the loop must end through the program's own
        // quit and not when no window is left.
        QApplication::setQuitOnLastWindowClosed(false);
        ui::qt::Look::Apply(*app_);
    }
    void TearDown() override {
        if (!missingTool.empty()) return;
        // The application has to drop its connection before the server goes away, since losing the
        // server would end the process with an error.
        app_.reset();
        StopDesktop();
    }

private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
    // Replaces any platform set in the environment, such as an offscreen one, and must come before
    // QApplication is made.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Installed before anything sets an alarm; otherwise SIGALRM would end the process and leave
    // the children to themselves.
    std::signal(SIGALRM, Watchdog);
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the object and deletes it; its SetUp runs before the first
    // test and its TearDown after the last.
    testing::AddGlobalTestEnvironment(new Desktop);
    return RUN_ALL_TESTS();
}
