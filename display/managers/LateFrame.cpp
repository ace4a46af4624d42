#include "display/managers/LateFrame.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <xcb/xcb.h>

#include "toolkit/Geometry.h"

LateFrame::LateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room)
    : QObject(window), window_(window), room_(std::move(room))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

LateFrame::~LateFrame()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool LateFrame::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (done_ || eventType != "xcb_generic_event_t")
        return false;
    const WId id = window_->internalWinId();
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Without the bit that marks an event another client sent (window managers send
    // ConfigureNotify themselves).
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
        if (id && reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == id)
            reparented_ = true;
        break;
    case XCB_CONFIGURE_NOTIFY:
        if (reparented_ && id && reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == id) {
            done_ = true;
            // After Qt itself has taken the event in, so that it knows the frame.
            QTimer::singleShot(0, this, [this] { FrameKnown(); });
        }
        break;
    default:
        break;
    }
    return false;
}

void LateFrame::FrameKnown()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    const QWindow* handle = window_->windowHandle();
    if (!handle || !window_->isVisible())
        return;
    // The window system's answer, not the widget's copy of it, which may not have caught up.
    const QMargins frame = handle->frameMargins();
    const QRect room = room_(frame);
    if (frame.isNull() || room.isEmpty() || room.contains(window_->geometry().marginsAdded(frame)))
        return;
    // Known from now on, as if the window manager had told it beforehand; one request places
    // the framed window in its room.
    SetFrameExtents(window_, frame);
    window_->setGeometry(room.marginsRemoved(frame));
}
