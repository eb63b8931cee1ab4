#include "ui/qt/ControlImageWriter.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>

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

bool ControlImageWriter::WriteControlImage(const Panel& panel, const Control& control,
                                           bool withLabel, const std::string& path) {
    failure_.clear();
    const QImage image = Render(panel, control, withLabel);
    if (image.isNull()) return failure_ = "the table cannot be drawn", false;
    // A new file only: nothing already at the name, not even a link to nowhere
    // (the save would write where it leads).
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return failure_ = "a file is in its place", false;
    // Written under a temporary name in the folder and renamed only once
    // written, flushed and closed: a failed write leaves no partial image.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(image.convertToFormat(QImage::Format_RGB888)))
        return failure_ = "the image cannot be made", false;
    QSaveFile file(QFile::decodeName(path.c_str()));
    auto failed = [&] {
        failure_ = file.errorString().toStdString();
        file.cancelWriting();
        return false;
    };
    // Unbuffered, so that a failed write says why at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed();
    // Never writable by others whatever the umask.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadOther))
        return failed();
    // A write cut short by a full disk says why only when written on.
    for (qint64 at = 0, n = 0; at < bmp.size(); at += n)
        if ((n = file.write(bmp.constData() + at, bmp.size() - at)) <= 0) return failed();
    if (!file.commit()) return failed();
    return true;
}

}  // namespace ui::qt
