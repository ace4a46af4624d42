#include "display/service/DisplayFactory.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include "display/managers/WaylandFrameGate.h"
#include "display/service/QtScreenDisplay.h"
#include "display/service/XManagedDisplay.h"

std::unique_ptr<DisplayService> MakeDisplayService()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        // The server Qt talks to, which may be other than $DISPLAY when Qt was told so.
        QByteArray name;
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (Display* qtDisplay = x11->display())
                name = DisplayString(qtDisplay);
        auto xrandr = std::make_unique<XManagedDisplay>(name.isEmpty() ? nullptr : name.constData());
        if (xrandr->Ok())
            return xrandr;
        return std::make_unique<QtScreenDisplay>(QtScreenDisplay::Session::X);
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        // A Wayland client learns neither the panels nor its place: the compositor sizes it.
        return std::make_unique<QtScreenDisplay>(QtScreenDisplay::Session::Wayland, MakeWaylandFrameGate());
    }
    return std::make_unique<QtScreenDisplay>(QtScreenDisplay::Session::Plain);
}
