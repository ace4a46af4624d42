#include "display/managers/StayMaximised.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

// Enough for a window manager that dropped the state once; one that keeps refusing is left be.
constexpr int kMostAsks = 5;

} // namespace

StayMaximised::StayMaximised(QWidget* window, unsigned long stateAtom, std::function<Answer()> ask)
    : QObject(window), window_(window), stateAtom_(stateAtom), ask_(std::move(ask))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

StayMaximised::~StayMaximised()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool StayMaximised::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (done_ || pending_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const WId id = window_->internalWinId();
    bool news = false;
    // Without the bit that marks an event another client sent (window managers send
    // ConfigureNotify themselves).
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        news = property->window == id && property->atom == stateAtom_;
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        news = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == id;
        break;
    default:
        break;
    }
    if (id && news) {
        pending_ = true;
        // Once the event is through: the state is read from the server then.
        QTimer::singleShot(0, this, [this] { StateWritten(); });
    }
    return false;
}

void StayMaximised::StateWritten()
{
    pending_ = false;
    if (done_)
        return;
    const Answer answer = ask_();
    if (answer == Answer::Maximised || (answer == Answer::Asked && ++asked_ >= kMostAsks)) {
        done_ = true;
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}
