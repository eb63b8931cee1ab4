// Window close boxes with the program's own panel file and callbacks, run
// through the program's start-up and event loop: each close box follows the
// panel's own close button, and the panels without one stay up.

#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Startup.h"
#include "core/Quelmara.h"
#include "tests/qt/QtFixture.h"
#include "tests/support/DataFiles.h"
#include "tests/support/TempFolder.h"
#include "ui/qt/OperatorInput.h"

namespace {

using namespace qt_testing;

struct CloseCase {
    const char* panel;
    bool hidden_after;  // the close callback hid it
    bool quits;         // the close box asked for the end of the program
};

class CloseBoxTest : public QtFixture, public testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);  // the program's files land in the test's folder
        ui::Engine::Get().SetDataDir(QUELMARA_DATA_DIR);
        RegisterQuelmaraCallbacks();
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        QtFixture::TearDown();
    }

    // Runs the program; `inside` runs on its loop as an ordinary event.
    int RunProgram(std::function<void()> inside) {
        ui::Engine::Get().Post([inside] {
            QTimer::singleShot(0, [inside] {
                inside();
                if (!ui::Engine::Get().QuitRequested()) ui::QuitUserInterface(0);
            });
        });
        return QuelmaraMain(0, nullptr);
    }

    ui::Panel* Panel(const char* constant) {
        return ui::Engine::Get().FindPanelByConstant(constant);
    }

    std::filesystem::path previous_;
};

TEST_P(CloseBoxTest, CloseBoxFollowsThePanelsCloseButton) {
    const CloseCase& c = GetParam();
    bool quitAtClose = false, shownAfter = true, windowShownAfter = true;
    const int status = RunProgram([&] {
        ui::Panel* p = Panel(c.panel);
        ASSERT_NE(p, nullptr);
        ui::DisplayPanel(p->handle);
        ASSERT_TRUE(Window(p->handle)->isVisible());
        EXPECT_FALSE(Window(p->handle)->close());  // the window manager's close
        quitAtClose = ui::Engine::Get().QuitRequested();
        shownAfter = p->shown;
        windowShownAfter = Window(p->handle)->isVisible();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(quitAtClose, c.quits);
    EXPECT_EQ(shownAfter, !c.hidden_after);
    EXPECT_EQ(windowShownAfter, !c.hidden_after);  // the window follows the model
}

INSTANTIATE_TEST_SUITE_P(
    Panels, CloseBoxTest,
    testing::Values(CloseCase{"MAINPANEL", false, true}, CloseCase{"CONFIGPANEL", true, false},
                    CloseCase{"TABLEPANEL", true, false}, CloseCase{"GRAPHPANELT1", true, false},
                    CloseCase{"GRAPHPANELT4", true, false}, CloseCase{"GRAPHPANELT6", true, false},
                    CloseCase{"STARTPANEL", false, false}, CloseCase{"ERRORTTPANEL", false, false},
                    CloseCase{"ALARMTMAXPANEL", false, false},
                    CloseCase{"ALARMTMINPANEL", false, false}),
    [](const auto& test) { return std::string(test.param.panel); });

TEST_F(CloseBoxTest, ClosingTheConfigurationWindowLocksTheGuardedInputs) {
    RunProgram([&] {
        ui::Panel* config = Panel("CONFIGPANEL");
        ASSERT_NE(config, nullptr);
        ui::Control* setPoint = config->FindByConstant("CONFIGPANEL_SETPOINT1_T1");
        ASSERT_NE(setPoint, nullptr);
        ui::DisplayPanel(config->handle);
        ui::SetCtrlAttribute(config->handle, setPoint->def->number, ui::ATTR_DIMMED, 0);
        ASSERT_TRUE(front->Find(config->handle, setPoint->def->number)->isEnabled());
        Window(config->handle)->close();
        EXPECT_TRUE(setPoint->dimmed);
        EXPECT_FALSE(front->Find(config->handle, setPoint->def->number)->isEnabled());
    });
}

// The settings are saved when their window closes; the main window's close box
// with it still open ends the program through the same save.
TEST_F(CloseBoxTest, TheMainCloseBoxWithTheConfigurationWindowOpenKeepsItsSettings) {
    testing_support::WriteDataFiles();  // in the test's folder, the current one
    EXPECT_EQ(
        RunProgram([&] {
            auto number = [&](const char* panel, const char* constant) {
                return Panel(panel)->FindByConstant(constant)->def->number;
            };
            const int start = Panel("STARTPANEL")->handle;
            const int config = Panel("CONFIGPANEL")->handle;
            using ui::qt::OperatorInput;
            OperatorInput::Commit(start, number("STARTPANEL", "STARTPANEL_CODE"), 24681357);
            OperatorInput::Press(start, number("STARTPANEL", "STARTPANEL_ENTER"));
            ui::DisplayPanel(config);
            OperatorInput::Commit(config, number("CONFIGPANEL", "CONFIGPANEL_CTRLCODE"), 4321);
            ASSERT_TRUE(
                OperatorInput::Commit(config, number("CONFIGPANEL", "CONFIGPANEL_MAXTEMP"), 190.0));
            Window(Panel("MAINPANEL")->handle)->close();
            EXPECT_TRUE(ui::Engine::Get().QuitRequested());
        }),
        0);
    std::string saved = testing_support::kSettings;
    saved.replace(saved.find("140.0 200.0"), 11, "140.0 190.0");
    EXPECT_EQ(TempFolder::Read(dir / "Qmdll.txt"), saved);
}

TEST_F(CloseBoxTest, TheStartScreenIsTheMainPanelWithTheStartPanelOverIt) {
    RunProgram([&] {
        ui::qt::PanelWindow* main = Window(Panel("MAINPANEL")->handle);
        ui::qt::PanelWindow* start = Window(Panel("STARTPANEL")->handle);
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(start->isVisible());
        EXPECT_EQ(start->parentWidget(), main);  // a window over the main one
        EXPECT_EQ(main->parentWidget(), nullptr);
        EXPECT_FALSE(start->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(main->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(main->size(),
                  QSize(Panel("MAINPANEL")->def->width, Panel("MAINPANEL")->def->height));
    });
}

}  // namespace
