/*
 * Grabs the server for the object's lifetime; XSync sends the buffered ungrab out at once.
 */
#include "display/restore/ServerGrab.h"

#include <X11/Xlib.h>

ServerGrab::ServerGrab(Display* display) : display_(display)
{
    XGrabServer(display_);
}

ServerGrab::~ServerGrab()
{
    XUngrabServer(display_);
    XSync(display_, False);
}
