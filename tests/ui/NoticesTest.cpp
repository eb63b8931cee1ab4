/*
 * Checks that notices set in the run time reach one text control, with their text and alert look.
 * SetUp registers the control's constant as the notice line and writes a panel file that holds it,
 * but leaves loading to the test, so that a notice can also be set before the panel exists. Line
 * then reads back what the control shows.
 */
#include <string>

#include "tests/support/EngineFixture.h"
#include "tests/support/TomlBuilder.h"
#include "ui/Notices.h"
#include "ui/Runtime.h"

namespace {

using ui::Notice;

// The resource 13 and the control number 7 are the ones that LoadPanel and Line use below.
std::string NoticePanel() {
    testing_support::TomlBuilder toml;
    toml.Set("format", 1);
    testing_support::AddPanel(toml, "P", 13, "t", 10, 10);
    testing_support::AddControl(toml, "P_NOTICES", 7, "text", "text").Set("value", "");
    return toml.Text();
}

class NoticesTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the notice line changes only while the
        // base fixture is in place.
        EngineFixture::SetUp();
        ui::SetNoticeLine("P_NOTICES");
        file = WriteFile("p.uir", NoticePanel());
    }
    void TearDown() override {
        ui::SetNoticeLine("");
        EngineFixture::TearDown();
    }
    // The line's text and whether it is in the alert look.
    std::pair<std::string, int> Line() const {
        std::string text;
        int alert = -1;
        EXPECT_EQ(ui::GetCtrlVal(panel, 7, text), 0);
        EXPECT_EQ(ui::GetCtrlAttribute(panel, 7, ui::ATTR_ALERT, alert), 0);
        return {text, alert};
    }

    std::string file;
    // Line reads from this handle, so a test must load the panel first.
    int panel = 0;
};

TEST_F(NoticesTest, ANoticeSetBeforeThePanelLoadsShowsOnceItIsLoaded) {
    ui::SetNotice(Notice::Sound, "No sound output: alarms are silent");
    panel = ui::LoadPanel(0, file, 13);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Line(), std::make_pair(std::string("No sound output: alarms are silent"), 1));
}

TEST_F(NoticesTest, NoticesShowTogetherInTheirOrderUntilEachIsCleared) {
    panel = ui::LoadPanel(0, file, 13);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Line(), std::make_pair(std::string(), 0));
    ui::SetNotice(Notice::TableImage, "image");
    ui::SetNotice(Notice::Print, "print 1");
    ui::SetNotice(Notice::Print, "print 2");  // replaces, keeps its place
    // The image notice was set first yet stands second: the order does not follow the calls.
    EXPECT_EQ(Line(), std::make_pair(std::string("print 2\nimage"), 1));
    EXPECT_EQ(ui::NoticeOf(Notice::Print), "print 2");
    EXPECT_EQ(ui::NoticeOf(Notice::Sound), "");
    ui::ClearNotice(Notice::Print);
    ui::ClearNotice(Notice::Sound);  // not shown: nothing changes
    EXPECT_EQ(Line(), std::make_pair(std::string("image"), 1));
    ui::ClearNotice(Notice::TableImage);
    EXPECT_EQ(Line(), std::make_pair(std::string(), 0));
}

TEST_F(NoticesTest, AFreshRunTimeHoldsNoNoticeButKeepsTheLine) {
    ui::SetNotice(Notice::Print, "print");
    // SetNoticeLine is not called again after this, so the text shown at the end proves that the
    // line's name outlived the reset.
    ui::Engine::Get().Reset();
    EXPECT_EQ(ui::NoticeText(), "");
    panel = ui::LoadPanel(0, file, 13);
    ASSERT_GT(panel, 0);
    ui::SetNotice(Notice::Sound, "sound");
    // Only the new notice shows; the one from before the reset does not come back.
    EXPECT_EQ(Line(), std::make_pair(std::string("sound"), 1));
}

}  // namespace
