// A Qt plugin that stands in for the operator in tests of the real program:
// the program loads it itself (QT_QPA_GENERIC_PLUGINS=qmoperator:CONTROL), and
// once the main window is up it clicks the switch CONTROL once, as a mouse
// would, then says "clicked CONTROL" on standard output.

#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// Polls for the control's widget: it does not exist when the plugin loads.
class Operator : public QTimer {
public:
    explicit Operator(QString control) : control_(std::move(control)) {
        setInterval(50);
        connect(this, &QTimer::timeout, this, [this] { TryClick(); });
        start();
    }

private:
    void TryClick() {
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->objectName() != control_ || !w->isVisible() || !w->isEnabled()) continue;
            auto* button = w->findChild<QAbstractButton*>();
            if (button == nullptr) continue;
            stop();
            button->click();
            std::printf("clicked %s\n", qPrintable(control_));
            std::fflush(stdout);
            return;
        }
    }

    QString control_;
};

}  // namespace

class OperatorPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "OperatorPlugin.json")

public:
    QObject* create(const QString& key, const QString& control) override {
        if (key.compare("qmoperator", Qt::CaseInsensitive) != 0 || control.isEmpty())
            return nullptr;
        return new Operator(control);
    }
};

#include "OperatorPlugin.moc"
