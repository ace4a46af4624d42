/*
 * Writes the application's desktop file name onto top-level X windows from inside an event filter,
 * over its own Xlib connection and with X errors trapped.
 */
#include "display/managers/DesktopFileProperty.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "display/restore/XErrorTrap.h"

DesktopFileProperty::DesktopFileProperty(Display* x, QObject* parent) : QObject(parent), x_(x) {}

bool DesktopFileProperty::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WinIdChange || !x_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const QByteArray name = QGuiApplication::desktopFileName().toUtf8();
    // The id is 0 when the change reports a window going away. internalWinId only reads the id,
    // where winId would create a native window here.
    if (!widget || !widget->isWindow() || name.isEmpty() || !widget->internalWinId())
        return false;
    // A window that went meanwhile costs an error, not the program.
    XErrorTrap trap(x_);
    // Format 8 makes the length a count of bytes, hence the size of the UTF-8 form.
    XChangeProperty(x_, Window(widget->internalWinId()), XInternAtom(x_, "_KDE_NET_WM_DESKTOP_FILE", False),
                    XInternAtom(x_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()));
    // On the server before Qt's own connection maps the window.
    XSync(x_, False);
    (void)trap.Failed();
    // The event always goes on to its receiver.
    return false;
}

#include "moc_DesktopFileProperty.cpp"
