// Table images the records save with the real Qt writer: their folder, made
// by the save, and their file; then on a real folder that cannot take them for
// a while: a folder on a read-only file system, then writable again, and a
// full disk. Each such folder is a small tmpfs of the test's own (SmallDisk),
// so those tests are skipped where none can be mounted.

#include <sys/mount.h>
#include <sys/stat.h>

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Quelmara.h"
#include "records/Records.h"
#include "tests/qt/FileChecks.h"
#include "tests/qt/QtProgramFixture.h"
#include "tests/support/SmallDisk.h"
#include "ui/Notices.h"
#include "ui/qt/ControlImageWriter.h"

namespace {

using namespace qt_testing;
namespace fs = std::filesystem;

using testing_support::kStart;

// The records' save of the table, on the test's own folder.
class SavedImageTest : public QtProgramFixture {
protected:
    void SetUp() override {
        QtProgramFixture::SetUp();
        ui::Engine::Get().SetImages(&writer);
    }
    void TearDown() override {
        ui::Engine::Get().SetImages(nullptr);
        QtProgramFixture::TearDown();
    }
    void FillRows(int rows) { FillTableRows(Panels.hTablePanel, TABLEPANEL_TABLE, rows); }
    // The image the save of now is written to.
    fs::path Saved() const { return dir / TableImagePath(ui::CurrentTime()); }

    ui::qt::ControlImageWriter writer{front.get()};
};

TEST_F(SavedImageTest, HiddenTableIsSavedAsABmpOfItsDisplayedSizeWithEveryRow) {
    FillRows(30);
    ASSERT_FALSE(front->Window(Panels.hTablePanel)->isVisible());  // never shown
    const fs::path path = Saved();
    ASSERT_FALSE(fs::exists(path.parent_path()));
    SalvaTabla();
    ASSERT_EQ(ui::NoticeOf(ui::Notice::TableImage), "");
    const ui::Control* control =
        ui::Engine::Get().FindPanel(Panels.hTablePanel)->Find(TABLEPANEL_TABLE);

    QImageReader reader(QString::fromStdString(path.string()));
    EXPECT_EQ(reader.format(), "bmp");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(control->def->width, control->def->height));
    const auto identify =
        Tool("identify", {"-format", "%m %w %h %[type] %z", QString::fromStdString(path.string())});
    if (!identify)
        GTEST_SKIP() << "ImageMagick's identify is not installed: the Qt read-back passed";
    EXPECT_EQ(identify->trimmed(), QStringLiteral("BMP3 %1 %2 TrueColor 8")
                                       .arg(control->def->width)
                                       .arg(control->def->height));
}

TEST_F(SavedImageTest, TheImagesAndTheirFoldersAreNeverWritableByOthers) {
    FillRows(1);
    const Umask open(0);
    const fs::path path = Saved();
    ASSERT_FALSE(fs::exists(path.parent_path()));
    SalvaTabla();
    ASSERT_TRUE(fs::exists(path)) << ui::NoticeOf(ui::Notice::TableImage);
    for (const fs::path& made : {dir / "c:", path.parent_path(), path})
        EXPECT_EQ(TempFolder::Mode(made) & S_IWOTH, 0u)
            << made << " " << std::oct << TempFolder::Mode(made);
}

class KeptImagesTest : public QtProgramFixture {
protected:
    void SetUp() override {
        QtProgramFixture::SetUp();
        folder = dir / "c:/Respaldo de Tratamientos";
        // Room for no table image (one is 2.3 MB).
        disk.emplace(folder, 1 << 20);
        if (const std::string why = disk->Mount(); !why.empty()) GTEST_SKIP() << why;
        ui::Engine::Get().SetImages(&writer);
    }
    void TearDown() override {
        ui::Engine::Get().SetImages(nullptr);
        disk.reset();
        QtProgramFixture::TearDown();
    }
    // Read-only or writable again, with room for every image.
    void Remount(unsigned long readOnly) {
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | readOnly, "size=64m"), 0)
            << std::strerror(errno);
    }

    // Writes `rows` sample rows and saves the table; keeps the picture the
    // table made then, and returns the time of the save.
    std::time_t SaveTable(std::time_t at, int rows) {
        for (int r = 0; r < rows; ++r) {
            clock.Set(ui::WallTime(std::chrono::seconds(at + r)));
            Sensors[static_cast<std::size_t>(r % kSensors)].TS = 100.0 + r;
            ImprimeValoresEnLaTabla();
            AvanzaTabla();
        }
        ui::Panel& panel = *ui::Engine::Get().FindPanel(Panels.hTablePanel);
        pictures.push_back(
            ui::qt::ControlImageWriter().Render(panel, *panel.Find(TABLEPANEL_TABLE), true));
        clock.Set(ui::WallTime(std::chrono::seconds(at + rows)));
        SalvaTabla();
        return at + rows;
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Each image is in the folder under the name of its save, whole, and is
    // the picture the table made when it was saved.
    void ExpectWritten(const std::vector<std::time_t>& saves) {
        std::vector<std::string> expected;
        for (std::time_t t : saves)
            expected.push_back(fs::path(TableImagePath(t)).filename().string());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(), expected);
        for (std::size_t i = 0; i < saves.size(); ++i) {
            const fs::path path = dir / TableImagePath(saves[i]);
            const QImage image(QString::fromStdString(path.string()));
            ASSERT_FALSE(image.isNull()) << path;
            EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32),
                      pictures[i].convertToFormat(QImage::Format_RGB32))
                << path;
        }
        EXPECT_EQ(ui::NoticeOf(ui::Notice::TableImage), "");
        EXPECT_FALSE(fs::exists(dir / "Qmrows.txt"));
    }

    fs::path folder;
    std::optional<testing_support::SmallDisk> disk;
    ui::qt::ControlImageWriter writer{front.get()};
    std::vector<QImage> pictures;
};

TEST_F(KeptImagesTest, AReadOnlyFolderMadeWritableAgainGetsEveryImageUnderItsOwnName) {
    Remount(MS_RDONLY);
    std::vector<std::time_t> saves{SaveTable(kStart, 3), SaveTable(kStart + 30, 29)};
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(ui::NoticeOf(ui::Notice::TableImage),
              "Table images not written: 2 table images (32 rows) waiting for c:/Respaldo de "
              "Tratamientos/: Read-only file system");

    Remount(0);
    Advance(60);
    ExpectWritten(saves);
}

TEST_F(KeptImagesTest, AFullDiskLeavesNoPartOfAnImageAndTheImageComesWhenThereIsRoom) {
    std::vector<std::time_t> saves{SaveTable(kStart, 2)};
    EXPECT_TRUE(Files().empty()) << "a partial image or a temporary file is left";
    EXPECT_NE(ui::NoticeOf(ui::Notice::TableImage).find("No space left on device"),
              std::string::npos)
        << ui::NoticeOf(ui::Notice::TableImage);

    Remount(0);
    saves.push_back(SaveTable(kStart + 10, 1));
    ExpectWritten(saves);
}

}  // namespace
