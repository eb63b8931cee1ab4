#include "ui/qt/ControlImageWriter.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <cstring>
#include <memory>

#include "ui/AtomicFile.h"
#include "ui/qt/ControlFactory.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/Look.h"

namespace ui::qt {

QImage ControlImageWriter::Render(const Panel& panel, const Control& control,
                                  bool withLabel) const {
    ControlWidget* widget =
        front_ != nullptr ? front_->Find(panel.handle, control.def->number) : nullptr;
    // A copy of the control (a table kept to be written later) is drawn from
    // the copy, not from what the screen shows now.
    if (widget != nullptr && &widget->Model() != &control) widget = nullptr;
    if (widget != nullptr) front_->Flush();  // the image shows the model as it is now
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

Result<void> ControlImageWriter::WriteControlImage(const Panel& panel, const Control& control,
                                                   bool withLabel, const std::string& path) {
    const QImage image = Render(panel, control, withLabel);
    if (image.isNull()) return Error{"the table cannot be drawn"};
    // A new file only: nothing already at the name, not even a link to nowhere
    // (the save would write where it leads).
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return Error{"a file is in its place"};
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(image.convertToFormat(QImage::Format_RGB888)))
        return Error{"the image cannot be made"};
    // Whole or not at all, and never writable by others whatever the umask.
    const Result<void> saved = ReplaceFile(
        path, std::string_view(bmp.constData(), static_cast<std::size_t>(bmp.size())), 0644);
    if (!saved) return Error{std::strerror(saved.error().code), saved.error().code};
    return {};
}

}  // namespace ui::qt
