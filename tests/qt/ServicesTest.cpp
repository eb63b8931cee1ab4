// The desktop services: table images, printing to the spool folder and to a
// printer that refuses, and the beep without a sound device.

#include <sys/stat.h>

#include <QAudioDevice>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMediaDevices>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Startup.h"
#include "core/Quelmara.h"
#include "tests/qt/FileChecks.h"
#include "tests/qt/QtFixture.h"
#include "tests/support/SmallDisk.h"
#include "tools/scenario/Images.h"
#include "ui/Notices.h"
#include "ui/qt/ControlImageWriter.h"
#include "ui/qt/PrintDocument.h"
#include "ui/qt/QtBeeper.h"
#include "ui/qt/QtPopups.h"
#include "ui/qt/QtPrinter.h"

namespace {

using namespace qt_testing;
namespace fs = std::filesystem;

// Checks the desktop services by the pictures, files, notices and console text they leave. The
// table tests fill a loaded panel through the ui calls and compare pictures drawn with and without
// a front end. The print tests submit one fixed job to a printer whose lookup they replace, wait
// where an answer comes later, then look at the spool folder and the notice. Standard error is
// captured before the service runs, so its messages can be searched. The popup and beeper tests
// load no panel and do without the fixture.
class TableImageTest : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        RegisterQuelmaraCallbacks();
        table = ui::LoadPanel(0, QUELMARA_PANEL_FILE, TABLEPANEL);
        ASSERT_GT(table, 0);
        control = ui::Engine::Get().FindPanel(table)->Find(TABLEPANEL_TABLE);
    }
    void FillRows(int rows) { FillTableRows(table, TABLEPANEL_TABLE, rows); }
    // A null front end makes the writer draw from the model alone. Two of the tests rely on both
    // ways giving the same pixels.
    QImage Render(ui::qt::FrontEnd* with) {
        return ui::qt::ControlImageWriter(with).Render(*ui::Engine::Get().FindPanel(table),
                                                       *control, true);
    }

    int table = 0;
    // Borrowed from the engine's panel, so it is of use while that panel stays loaded.
    const ui::Control* control = nullptr;
};

// Draws the table with 29 rows and again with 30, and looks for the highest pixel row that
// changed. The second fill writes rows 1 to 29 with the same texts, since a row's time depends on
// its number, so the difference comes from row 30.
TEST_F(TableImageTest, TheLastRowIsInThePicture) {
    FillRows(29);
    const QImage without = Render(front.get());
    FillRows(30);
    const QImage with = Render(front.get());
    ASSERT_EQ(with.size(), without.size());
    // What row 30 adds lies in the lowest thirtieth of the grid.
    int firstDifferent = -1;
    for (int y = 0; y < with.height() && firstDifferent < 0; ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                firstDifferent = y;
                break;
            }
    ASSERT_GE(firstDifferent, 0) << "row 30 is not drawn";
    // Counting the titles as one band and the rows as thirty, row 30 would start near 30/31 of the
    // height; the bound leaves one band to spare. In a picture 620 pixels high the first change
    // must lie below y = 580, where the last band would start at 600.
    EXPECT_GT(firstDifferent, with.height() * 29 / 31);
}

TEST_F(TableImageTest, ATableWrittenInATimerRoundIsSavedAsWritten) {
    const ui::qt::FrontEnd::Hold round;  // the widgets wait for the round's end
    FillRows(30);
    // While the round is held the widget still lacks the rows, so a plain copy of what it shows
    // would miss them. The picture drawn from the model is the measure.
    EXPECT_EQ(Render(front.get()), Render(nullptr));
}

TEST_F(TableImageTest, TheScenarioWriterDrawsTheSamePictureFromTheModelAlone) {
    FillRows(30);
    EXPECT_EQ(Render(nullptr), Render(front.get()));
    ui::ImageService* images = scenario::ScenarioImages();
    ASSERT_NE(images, nullptr);
    const fs::path path = dir / "scenario.bmp";
    ASSERT_TRUE(images->WriteControlImage(*ui::Engine::Get().FindPanel(table), *control, true,
                                          path.string()));
    // Reading the file back shows that it is a real image in the control's own size: one that
    // cannot be read gives a null QImage of size 0 x 0.
    EXPECT_EQ(QImage(QString::fromStdString(path.string())).size(),
              QSize(control->def->width, control->def->height));
}

// Five texts give six lines: the newline that ends the second adds no blank line, the one inside
// the fourth splits it, and the leading tab becomes eight spaces. Byte 0xB0 is the degree sign in
// Windows-1252 and must come out as U+00B0.
TEST(PrintDocumentTest, EachPrintCallStartsALineAndTextsAreWindows1252) {
    ui::PrintJob job;
    // The literals are broken after the degree byte because a hex escape runs on through the hex
    // digits that follow it, and F is one.
    job.texts = {"******* Name of the Packer *******", "Sat Jan  5 09:03:07 2008\n",
                 "S01 152.3 \xB0"
                 "F",
                 "two\nlines", "\ttab"};
    const ui::qt::PrintDocument doc(job);
    EXPECT_EQ(doc.Lines(),
              QStringList({"******* Name of the Packer *******", "Sat Jan  5 09:03:07 2008",
                           QString::fromUtf8("S01 152.3 \u00b0F"), "two", "lines", "        tab"}));
}

class PrinterTest : public QtFixture {
protected:
    ui::PrintJob Job() {
        ui::PrintJob job;
        job.texts = {"******* Name of the Packer *******", "Sat Jan  5 09:03:07 2008\n",
                     "S01 152.3 \xB0"
                     "F   S03 148.0 \xB0"
                     "F"};
        return job;
    }
    // Gives file names, not paths, and an empty list while the folder does not exist.
    QStringList Spooled() {
        return QDir(QString::fromStdString((dir / "spool").string()))
            .entryList({"*.pdf"}, QDir::Files);
    }
    QString Spool() const { return QString::fromStdString((dir / "spool").string()); }
};

// An `lp` of the test's own, first in PATH: it takes every job but those for
// QmRefuses.
class FakeLp {
public:
    // Writes the script and puts its folder before the old PATH, so a program started by name
    // finds this lp first. The script takes its second argument as the printer's name: QmRefuses
    // gets a message on standard error and exit code 1, other names exit code 0.
    explicit FakeLp(const fs::path& bin) : saved_(std::getenv("PATH")) {
        fs::create_directories(bin);
        const fs::path lp = bin / "lp";
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing by the time it is run.
        std::ofstream(lp)
            << "#!/bin/sh\n"
               "[ \"$2\" = QmRefuses ] && { echo 'QmRefuses is not accepting jobs' >&2; "
               "exit 1; }\nexit 0\n";
        fs::permissions(lp, fs::perms::owner_all);
        setenv("PATH", (bin.string() + ":" + saved_).c_str(), 1);
    }
    // PATH belongs to the whole process, so it is put back for the tests that follow. A copy of
    // this object would put it back too early, hence no copying.
    ~FakeLp() { setenv("PATH", saved_.c_str(), 1); }
    FakeLp(const FakeLp&) = delete;
    FakeLp& operator=(const FakeLp&) = delete;

private:
    std::string saved_;
};

struct KeptCase {
    const char* name;
    const char* printer;  // empty: no printer
    const char* notice;   // before the spool folder
};

class KeptJobTest : public PrinterTest, public testing::WithParamInterface<KeptCase> {};

// Sends a job that cannot be printed and then one that can through the same printer object. The
// first leaves its PDF and a notice; the second clears the notice and leaves no file of its own,
// so one PDF remains.
TEST_P(KeptJobTest, TheMainPanelNamesTheFolderUntilALaterJobIsPrinted) {
    // Declared before the printer, so PATH is restored after the printer is destroyed.
    const FakeLp lp(dir / "bin");
    ui::qt::QtPrinter qtPrinter(Spool());
    qtPrinter.SetPrinterLookup([] { return QString::fromUtf8(GetParam().printer); });
    testing::internal::CaptureStderr();
    qtPrinter.Submit(Job());
    // The answer of lp comes after Submit has returned, so the notice is read once the printer is
    // idle.
    qtPrinter.WaitIdle(std::chrono::seconds(20));
    EXPECT_EQ(ui::NoticeOf(ui::Notice::Print), GetParam().notice + Spool().toStdString());
    qtPrinter.SetPrinterLookup([] { return QStringLiteral("QmTakes"); });
    qtPrinter.Submit(Job());
    qtPrinter.WaitIdle(std::chrono::seconds(20));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui::NoticeOf(ui::Notice::Print), "") << console;
    EXPECT_EQ(Spooled().size(), 1);  // the job not printed stays
}

INSTANTIATE_TEST_SUITE_P(
    Printers, KeptJobTest,
    testing::Values(KeptCase{"NoPrinter", "", "No printer: print job kept as PDF in "},
                    KeptCase{"Refused", "QmRefuses",
                             "Not printed on QmRefuses: print job kept as PDF in "}),
    [](const auto& test) { return std::string(test.param.name); });

// Free room on the spool's disk when the job comes: none, or a page, part of
// the PDF (some 6.5 KB).
class FullSpoolTest : public PrinterTest, public testing::WithParamInterface<std::size_t> {};

// With no printer the outcome is settled when Submit returns, so nothing is waited for. One
// printer object goes through a kept job, a lost one and a kept one again, and the number of files
// goes 1, 1, 2.
TEST_P(FullSpoolTest, AReportThatDoesNotFitIsSaidLostAndLeavesNoFile) {
    testing_support::SmallDisk disk(dir / "disk");
    if (const std::string why = disk.Mount(); !why.empty()) GTEST_SKIP() << why;
    const QString spool = QString::fromStdString((disk.Path() / "spool").string());
    ui::qt::QtPrinter qtPrinter(spool);
    qtPrinter.SetPrinterLookup([] { return QString(); });
    testing::internal::CaptureStderr();
    qtPrinter.Submit(Job());  // the folder made, a report whole
    disk.Fill(GetParam());
    qtPrinter.Submit(Job());
    const std::string console = testing::internal::GetCapturedStderr();
    // Hidden files are listed too, so a part-written temporary file would raise the count.
    EXPECT_EQ(QDir(spool).entryList(QDir::Files | QDir::Hidden).size(), 1) << console;
    EXPECT_NE(console.find("cannot be written (No space left on device)"), std::string::npos)
        << console;
    // The first job's message may hold the same words, so the search starts at the failure.
    EXPECT_EQ(console.find("saved as", console.find("cannot be written")), std::string::npos)
        << console;
    EXPECT_EQ(ui::NoticeOf(ui::Notice::Print), "Print job lost: no PDF can be written in " +
                                                   spool.toStdString() +
                                                   " (No space left on device)");
    // Once there is room the same printer works again, and the notice of the lost job gives way to
    // that of the kept one.
    disk.Free();
    testing::internal::CaptureStderr();
    qtPrinter.Submit(Job());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(QDir(spool).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(ui::NoticeOf(ui::Notice::Print),
              "No printer: print job kept as PDF in " + spool.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Room, FullSpoolTest, testing::Values(0, 4096),
                         [](const auto& test) { return "Bytes" + std::to_string(test.param); });

TEST_F(PrinterTest, WithNoPrinterTheJobIsKeptInTheSpoolFolderAndTheConsoleSaysWhere) {
    ui::qt::QtPrinter qtPrinter(QString::fromStdString((dir / "spool").string()));
    qtPrinter.SetPrinterLookup([] { return QString(); });
    testing::internal::CaptureStderr();
    qtPrinter.Submit(Job());
    const std::string console = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Spooled().size(), 1);
    // The test does not fix the file's name: it takes it from the folder and then expects the full
    // path in the console text.
    const QString pdf = QString::fromStdString((dir / "spool").string()) + "/" + Spooled().front();
    EXPECT_NE(console.find("could not be printed"), std::string::npos) << console;
    EXPECT_NE(console.find(pdf.toStdString()), std::string::npos) << console;
    // The -layout option keeps the run of spaces between the two readings, which the last check
    // searches for.
    const auto text = Tool("pdftotext", {"-layout", pdf, "-"});
    if (!text) GTEST_SKIP() << "pdftotext is not installed: the PDF was written";
    EXPECT_TRUE(text->contains("******* Name of the Packer *******")) << text->toStdString();
    EXPECT_TRUE(text->contains(QString::fromUtf8("S01 152.3 \u00b0F   S03 148.0 \u00b0F")))
        << text->toStdString();
}

TEST_F(PrinterTest, TheSpoolFolderAndItsReportsAreNotTheOthersToChangeOrRead) {
    ui::qt::QtPrinter qtPrinter(QString::fromStdString((dir / "spool").string()));
    qtPrinter.SetPrinterLookup([] { return QString(); });
    // With a mask of 0 the system takes no permission bits away, so the bits missing below were
    // withheld by the printer itself.
    const Umask open(0);
    testing::internal::CaptureStderr();
    qtPrinter.Submit(Job());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Spooled().size(), 1);
    EXPECT_EQ(TempFolder::Mode(dir / "spool") & S_IWOTH, 0u)
        << std::oct << TempFolder::Mode(dir / "spool");
    const fs::path pdf = dir / "spool" / Spooled().front().toStdString();
    EXPECT_EQ(TempFolder::Mode(pdf) & (S_IROTH | S_IWOTH), 0u) << std::oct << TempFolder::Mode(pdf);
}

// Runs without FakeLp, so the job goes to the machine's own printing command under a name it
// should not know. The message and the kept PDF are checked after WaitIdle, since the refusal may
// come later than Submit returns.
TEST_F(PrinterTest, AJobThePrintServerRefusesStaysInTheSpoolFolderWithoutStallingTheLoop) {
    ui::qt::QtPrinter qtPrinter(QString::fromStdString((dir / "spool").string()));
    qtPrinter.SetPrinterLookup([] { return QStringLiteral("QmNoSuchPrinter"); });
    testing::internal::CaptureStderr();
    QElapsedTimer took;
    took.start();
    qtPrinter.Submit(Job());
    EXPECT_LT(took.elapsed(), 2000);  // handed over, not waited for
    qtPrinter.WaitIdle(std::chrono::seconds(20));
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qtPrinter.Pending(), 0);
    EXPECT_NE(console.find("could not be printed on QmNoSuchPrinter"), std::string::npos)
        << console;
    EXPECT_EQ(Spooled().size(), 1);
}

struct PopupCase {
    const char* title;
    QMessageBox::Icon icon;
};

class PopupIconTest : public testing::TestWithParam<PopupCase> {};

TEST_P(PopupIconTest, AnErrorMessageCarriesTheWarningIcon) {
    // NoIcon matches neither case, so a box that was not found cannot pass.
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    // Show blocks in an event loop until the box is closed, so the look at the icon is queued
    // beforehand and runs inside that loop. Accepting the box lets Show return.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->icon();
            box->accept();
        }
    });
    ui::qt::QtPopups().Show(GetParam().title,
                            "THE NEW CODE AND THE RETYPE NEW CODE ARE NOT THE SAME");
    EXPECT_EQ(shown, GetParam().icon);
}

INSTANTIATE_TEST_SUITE_P(Titles, PopupIconTest,
                         testing::Values(PopupCase{"ERROR", QMessageBox::Warning},
                                         PopupCase{"Treatment", QMessageBox::Information}),
                         [](const auto& test) { return std::string(test.param.title); });

TEST(BeeperTest, WithoutASoundDeviceTheBellRingsAndTheConsoleSaysSoOnce) {
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "this machine has a sound output: the fallback is not in use";
    // Capturing starts before the beeper is made, so a warning from its constructor would count
    // too.
    testing::internal::CaptureStderr();
    ui::qt::QtBeeper beeper;
    for (int i = 0; i < 3; ++i) beeper.Beep();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(beeper.Warned());
    EXPECT_EQ(ui::NoticeOf(ui::Notice::Sound), "No sound output: alarms are silent");
    const std::string line = "alarms cannot sound";
    const auto first = console.find(line);
    ASSERT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find(line, first + 1), std::string::npos)
        << "said more than once: " << console;
}

}  // namespace
