/*
 * Opens X connections that can switch modes, and looks up a mode's details by its id.
 */
#include "display/restore/RandRConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

Display* OpenRandRDisplay(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor)
        || major < 1 || (major == 1 && minor < 2)) {
        // The caller only gets nullptr, so the connection must be closed here or it would leak.
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

const XRRModeInfo* FindModeInfo(const XRRScreenResources* resources, RRMode id)
{
    // The result points into resources and is valid only as long as they are.
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == id)
            return &resources->modes[i];
    return nullptr;
}
