#include "ui/qt/QtPopups.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/qt/ModelText.h"

namespace ui::qt {

void QtPopups::Show(std::string_view title, std::string_view message) {
    ++shown_;
    QMessageBox box(QMessageBox::Information, FromModelText(title), FromModelText(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName("MessagePopup");
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace ui::qt
