/*
 * Swaps Xlib's process-wide error handler for one that keeps the latest error code, and puts the
 * earlier one back at the end.
 */
#include "XErrorTrap.h"

#include <X11/Xlib.h>

namespace {

int trappedError = 0;
XErrorHandler previousHandler = nullptr;

int TrapError(Display*, XErrorEvent* event)
{
    trappedError = event->error_code;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    // Errors of requests made before the trap still reach the earlier handler.
    XSync(display_, False);
    trappedError = 0;
    previousHandler = XSetErrorHandler(TrapError);
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    XSetErrorHandler(previousHandler);
}

bool XErrorTrap::Failed()
{
    XSync(display_, False);
    return trappedError != 0;
}
