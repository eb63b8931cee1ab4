// The program's entry: the Qt front end, the real clock and services around
// the system's start-up, with the plant link beside the event loop.

#include <QApplication>
#include <clocale>

#include "app/Quelmara.h"
#include "plant/PlantLink.h"
#include "ui/Engine.h"
#include "ui/qt/ControlImageWriter.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/Look.h"
#include "ui/qt/QtBeeper.h"
#include "ui/qt/QtDriver.h"
#include "ui/qt/QtPopups.h"
#include "ui/qt/QtPrinter.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication takes the desktop's locale; the files, table and reports
    // write numbers with a decimal point wherever the plant is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quelmara");
    QApplication::setQuitOnLastWindowClosed(false);  // only End_Program ends the program
    ui::qt::Look::Apply(app);

    ui::Engine& engine = ui::Engine::Get();
    ui::SystemClock clock;
    ui::qt::QtDriver driver(engine);
    ui::qt::QtPrinter printer;
    ui::qt::QtBeeper beeper;
    ui::qt::QtPopups popups;
    ui::qt::FrontEnd front;
    ui::qt::ControlImageWriter images(&front);
    engine.SetClock(&clock);
    engine.SetDriver(&driver);
    engine.SetPrinter(&printer);
    engine.SetBeeper(&beeper);
    engine.SetPopups(&popups);
    engine.SetImages(&images);
    engine.SetDataDir(QUELMARA_DATA_DIR);
    RegisterQuelmaraCallbacks();

    plant::StartPlantLink();
    const int status = QuelmaraMain(argc, argv);
    plant::StopPlantLink();

    engine.SetDriver(nullptr);
    engine.SetImages(nullptr);
    engine.SetPopups(nullptr);
    engine.SetBeeper(nullptr);
    engine.SetPrinter(nullptr);
    return status;
}
