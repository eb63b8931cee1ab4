#include "ui/qt/FrontEnd.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/Engine.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/PanelWindow.h"

namespace ui::qt {

// Qt drops the window manager's close request to a window that a modal one
// blocks, so the main panel's close box would do nothing while the start
// panel is up; this hands such a request to the window itself.
class BlockedCloseRequests final : public QAbstractNativeEventFilter {
public:
    explicit BlockedCloseRequests(const FrontEnd& front) : front_(front) {
        // Only on an X server: the offscreen platform has no connection.
        if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 == nullptr || x11->connection() == nullptr) return;
        connection_ = x11->connection();
        protocols_ = Atom("WM_PROTOCOLS");
        delete_ = Atom("WM_DELETE_WINDOW");
        if (protocols_ != XCB_ATOM_NONE && delete_ != XCB_ATOM_NONE)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~BlockedCloseRequests() override {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    BlockedCloseRequests(const BlockedCloseRequests&) = delete;
    BlockedCloseRequests& operator=(const BlockedCloseRequests&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->format != 32 || m->type != protocols_ || m->data.data32[0] != delete_) return false;
        PanelWindow* w = front_.Blocked(m->window);
        if (w == nullptr) return false;
        QTimer::singleShot(0, w, [w] { w->close(); });
        return true;
    }

private:
    xcb_atom_t Atom(const char* name) {
        const auto cookie =
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (reply != nullptr) atom = reply->atom;
        std::free(reply);
        return atom;
    }

    const FrontEnd& front_;
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t delete_ = XCB_ATOM_NONE;
};

FrontEnd::FrontEnd() : close_requests_(std::make_unique<BlockedCloseRequests>(*this)) {
    Engine::Get().AddObserver(this);
}

FrontEnd::~FrontEnd() {
    close_requests_.reset();
    Engine::Get().RemoveObserver(this);
    // Windows over the main one go first: their parent would delete them.
    while (!windows_.empty()) windows_.pop_back();
}

PanelWindow* FrontEnd::Window(int panel) const {
    for (const auto& w : windows_)
        if (w && w->Handle() == panel) return w.get();
    return nullptr;
}

PanelWindow* FrontEnd::Blocked(unsigned long native) const {
    for (const auto& w : windows_) {
        if (!w || w->internalWinId() != native) continue;
        for (const auto& modal : windows_)
            if (modal && modal->parentWidget() == w.get() && modal->isVisible() &&
                modal->windowModality() != Qt::NonModal)
                return w.get();
    }
    return nullptr;
}

ControlWidget* FrontEnd::Find(int panel, int control) const {
    PanelWindow* w = Window(panel);
    return w != nullptr ? w->Find(control) : nullptr;
}

void FrontEnd::PanelLoaded(const Panel& panel) {
    PanelWindow* over = panel.parent != 0 ? Window(panel.parent) : nullptr;
    windows_.push_back(std::make_unique<PanelWindow>(panel, over));
    placement_.emplace_back();
}

namespace {

// The main panel's window, under which every other one opens.
const QWidget* MainOf(const QWidget& w) {
    const QWidget* top = &w;
    while (top->parentWidget() != nullptr) top = top->parentWidget();
    return top;
}

// Where on its screen the area of `w` may lie so that the window manager's
// frame (as it frames the main panel, when `w` gets one) stays on the screen too.
QRect Room(const PanelWindow& w) {
    const QScreen* screen = w.screen();
    if (screen == nullptr) return {};
    QMargins frame;
    const QWidget* framed = w.isVisible() ? &w : MainOf(w);
    if (w.Framed() && framed->isVisible() && framed->windowHandle() != nullptr)
        frame = framed->windowHandle()->frameMargins();
    return screen->availableGeometry().marginsRemoved(frame);
}

QPoint Clamp(QPoint at, const QSize& size, const QRect& room) {
    if (room.isEmpty()) return at;
    return {
        std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())),
        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()))};
}

// Where a panel opens the first time: at its place in the panel file, moved
// as far as the operator moved the main panel from its own place there, else
// centred over the window it belongs to; whole on the screen where it fits.
void Place(PanelWindow& w, const PanelDef& d, const PanelDef* main) {
    QWidget* over = w.parentWidget();
    if (d.x && d.y) {
        QPoint at(*d.x, *d.y);
        if (over != nullptr && main != nullptr && main->x && main->y && MainOf(w)->isVisible())
            at += MainOf(w)->geometry().topLeft() - QPoint(*main->x, *main->y);
        w.setGeometry(QRect(Clamp(at, w.size(), Room(w)), w.size()));
        return;
    }
    if (over == nullptr || !over->isVisible()) return;
    const QPoint at = over->frameGeometry().center() - QPoint(w.width() / 2, w.height() / 2);
    // move() places the frame, title bar included.
    w.move(Clamp(at, w.size(), Room(w)));
}

}  // namespace

void FrontEnd::PanelShown(const Panel& panel, bool shown) {
    PanelWindow* w = Window(panel.handle);
    if (w == nullptr) return;
    std::size_t i = 0;
    while (windows_[i].get() != w) ++i;
    const QWidget* main = MainOf(*w);
    if (!shown) {
        // It opens again where it was, next to the main panel wherever that is then.
        if (w->isVisible() && w != main)
            placement_[i].offset = w->geometry().topLeft() - main->geometry().topLeft();
        w->hide();
        return;
    }
    const PanelDef& d = *panel.def;
    const bool wasVisible = w->isVisible();
    // An alert shown again (the alarm panels, every control tick) stays where
    // it is: raising it each time would cover what the operator works in and
    // catch the clicks meant for it.
    if (wasVisible && d.alert) return;
    if (!wasVisible) Flush();  // a window comes up with its values drawn
    if (!wasVisible && !placement_[i].placed) {
        placement_[i].placed = true;
        const auto* top = dynamic_cast<const PanelWindow*>(main);
        const Panel* mainPanel = top != nullptr ? Engine::Get().FindPanel(top->Handle()) : nullptr;
        Place(*w, d, mainPanel != nullptr ? mainPanel->def : nullptr);
    } else if (!wasVisible && w != main) {
        const QPoint at = main->geometry().topLeft() + placement_[i].offset;
        w->setGeometry(QRect(Clamp(at, w->size(), Room(*w)), w->size()));
    }
    // A panel shown by the program on its own (an alert) never takes the
    // keyboard; nor does any while the operator is typing into a field:
    // taking the focus from it would commit a half-typed value.
    const bool typing = qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget()) != nullptr;
    const bool activate = !d.alert && !typing;
    w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    w->show();
    w->raise();
    if (activate) w->activateWindow();
}

FrontEnd::Pending& FrontEnd::Note(const Panel& panel, const Control& control) {
    const std::pair key{panel.handle, control.def->number};
    if (const auto at = pending_at_.find(key); at != pending_at_.end()) return pending_[at->second];
    if (pending_.empty())
        QMetaObject::invokeMethod(
            &queue_, [this] { Flush(); }, Qt::QueuedConnection);
    pending_at_.emplace(key, pending_.size());
    Pending& p = pending_.emplace_back();
    p.panel = key.first;
    p.control = key.second;
    return p;
}

void FrontEnd::Flush() {
    // A widget's refresh may write the model (an operator commit), which
    // notes again: take the queue first.
    std::vector<Pending> pending = std::move(pending_);
    pending_.clear();
    pending_at_.clear();
    for (const Pending& p : pending) {
        ControlWidget* c = Find(p.panel, p.control);
        if (c == nullptr) continue;
        if (p.value) c->Refresh();
        for (const auto& [column, row] : p.cells) c->CellChanged(column, row);
        if (p.alert) c->RefreshAlert();
    }
}

void FrontEnd::ValueChanged(const Panel& panel, const Control& control) {
    if (holds_ > 0) {
        Note(panel, control).value = true;
        return;
    }
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->Refresh();
}

void FrontEnd::DimmedChanged(const Panel& panel, const Control& control) {
    ControlWidget* c = Find(panel.handle, control.def->number);
    if (c == nullptr) return;
    c->RefreshDimmed();
    // The panel's default button, once usable, takes the keyboard, so that the
    // Enter after the one that unlocked it presses it. After the commit that
    // unlocked it has ended, so that the field does not commit twice.
    if (panel.def->default_button == control.def->number && !control.dimmed &&
        c->window()->isActiveWindow()) {
        QWidget* body = c->Body();
        QTimer::singleShot(0, body, [body] {
            if (body->isEnabled() && body->window()->isActiveWindow())
                body->setFocus(Qt::OtherFocusReason);
        });
    }
}

void FrontEnd::AlertChanged(const Panel& panel, const Control& control) {
    if (holds_ > 0) {
        Note(panel, control).alert = true;
        return;
    }
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->RefreshAlert();
}

void FrontEnd::CellChanged(const Panel& panel, const Control& control, int column, int row) {
    if (holds_ > 0) {
        Pending& p = Note(panel, control);
        if (!p.value) p.cells.emplace_back(column, row);  // a whole refresh covers the cell
        return;
    }
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->CellChanged(column, row);
}

void FrontEnd::ChartPlotted(const Panel& panel, const Control& control) {
    if (ControlWidget* c = Find(panel.handle, control.def->number)) c->Plotted();
}

}  // namespace ui::qt
