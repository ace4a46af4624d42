/*
 * An application-wide event filter pairs the newest input stamp with a local timer, and their sum
 * at a render's end becomes the limit that later events are compared with.
 */
#include "toolkit/InputClock.h"

#include <QCoreApplication>
#include <QInputEvent>

InputClock::InputClock(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool InputClock::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel: {
        const quint64 stamp = static_cast<QInputEvent*>(event)->timestamp();
        // The same event reaches every widget up the chain; only a new stamp restarts the timer.
        if (stamp != 0 && stamp > lastStamp_) {
            lastStamp_ = stamp;
            sinceLast_.start();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void InputClock::RenderEnded()
{
    // A last stamp of 1000 with 250 ms elapsed gives 1250; before any stamped input the limit
    // stays 0.
    if (sinceLast_.isValid())
        renderEnd_ = lastStamp_ + static_cast<quint64>(sinceLast_.elapsed());
}

bool InputClock::DuringRender(const QInputEvent& e) const
{
    // An event without a stamp cannot be placed in time, so it counts as new.
    return e.timestamp() != 0 && e.timestamp() <= renderEnd_;
}
