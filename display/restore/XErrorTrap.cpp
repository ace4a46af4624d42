/*
 * Collects X errors in one variable shared by all traps, which nested traps save and hand back, so
 * they must end in reverse order.
 */
#include "display/restore/XErrorTrap.h"

#include <X11/Xlib.h>

namespace {

int trappedError = 0;

int TrapError(Display*, XErrorEvent* event)
{
    trappedError = event->error_code;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    // Lets errors of earlier requests reach the previous handler before this trap takes over.
    XSync(display_, False);
    outerError_ = trappedError;
    trappedError = 0;
    previous_ = reinterpret_cast<void (*)()>(XSetErrorHandler(TrapError));
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
    if (outerError_)
        trappedError = outerError_;
}

bool XErrorTrap::Failed()
{
    XSync(display_, False);
    return trappedError != 0;
}
