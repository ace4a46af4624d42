/*
 * Passes a control's mouse moves to a callback without consuming them.
 */
#include "toolkit/MouseMoveHook.h"

#include <QEvent>
#include <QWidget>

MouseMoveHook::MouseMoveHook(QWidget* control, std::function<void(QObject*)> hook)
    : QObject(control), hook_(std::move(hook))
{
    // Without tracking, Qt sends moves only while a button is held.
    control->setMouseTracking(true);
    control->installEventFilter(this);
}

bool MouseMoveHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        hook_(watched);
    return false;
}
