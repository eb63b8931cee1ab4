#include "ui/qt/ControlImageWriter.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <memory>

#include "ui/qt/ControlFactory.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/Look.h"

namespace ui::qt {

QImage ControlImageWriter::Render(const Panel& panel, const Control& control,
                                  bool withLabel) const {
    if (front_ != nullptr) front_->Flush();  // the image shows the model as it is now
    ControlWidget* widget =
        front_ != nullptr ? front_->Find(panel.handle, control.def->number) : nullptr;
    std::unique_ptr<ControlWidget> built;
    if (widget == nullptr) {
        built.reset(MakeControlWidget(panel, control, nullptr));
        if (!built) return {};
        built->resize(control.def->width, control.def->height);
        widget = built.get();
    }
    QWidget* target = withLabel ? widget : widget->Body();
    if (target->size().isEmpty()) return {};
    // At the displayed size in pixels, whatever the screen's scale.
    QImage image(target->size(), QImage::Format_RGB32);
    image.fill(Look::Background());
    target->render(&image, QPoint(), QRegion(),
                   QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return image;
}

bool ControlImageWriter::WriteControlImage(const Panel& panel, const Control& control,
                                           bool withLabel, const std::string& path) {
    const QImage image = Render(panel, control, withLabel);
    if (image.isNull()) return false;
    // A new file only, not through a link, and never writable by others
    // whatever the umask.
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return false;
    QImageWriter writer(&file, "bmp");
    if (writer.write(image.convertToFormat(QImage::Format_RGB888)) && file.flush()) return true;
    file.remove();
    return false;
}

}  // namespace ui::qt
