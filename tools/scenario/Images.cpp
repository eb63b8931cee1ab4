#include "tools/scenario/Images.h"

#include <clocale>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "ui/qt/ControlImageWriter.h"
#include "ui/qt/Look.h"

namespace scenario {
namespace {

// The Qt image writer, with the Qt application it needs made at the first
// image: scenarios that save none never start Qt.
class OffscreenImages final : public ui::ImageService {
public:
    ui::Result<void> WriteControlImage(const ui::Panel& panel, const ui::Control& control,
                                       bool withLabel, const std::string& path) override {
        if (QApplication::instance() == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            static int argc = 1;
            static char name[] = "qm-scenario";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QApplication>(argc, argv);
            std::setlocale(LC_NUMERIC,
                           "C");         // Qt took the user's; the steps that follow need C numbers
            ui::qt::Look::Apply(*app_);  // the program's look, so the image is the program's
        }
        return writer_.WriteControlImage(panel, control, withLabel, path);
    }

private:
    std::unique_ptr<QApplication> app_;
    ui::qt::ControlImageWriter writer_;  // no front end: drawn from the model alone
};

}  // namespace

ui::ImageService* ScenarioImages() {
    static OffscreenImages images;
    return &images;
}

}  // namespace scenario
