/*
 * Turns a title and a message into an application-modal box and holds the caller in exec() until
 * the operator closes it.
 */
#include "ui/qt/QtPopups.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/qt/ModelText.h"

namespace ui::qt {

void QtPopups::Show(std::string_view title, std::string_view message) {
    // Counted before the box opens, so code run by the nested loop already finds this popup in
    // Shown().
    ++shown_;
    const QString heading = FromModelText(title);
    // A message that reports an error says so with its icon too.
    const QMessageBox::Icon icon = heading.contains(QStringLiteral("error"), Qt::CaseInsensitive)
                                       ? QMessageBox::Warning
                                       : QMessageBox::Information;
    QMessageBox box(icon, heading, FromModelText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName("MessagePopup");
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace ui::qt
