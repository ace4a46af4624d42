#pragma once

#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// A connection of its own to the named X display (nullptr: $DISPLAY), or nullptr when there is
// no such server or it does not speak RandR 1.2 or later, which switching and restoring need.
Display* OpenRandRDisplay(const char* displayName);

// The mode with this id among the screen's modes, or nullptr.
const XRRModeInfo* FindModeInfo(const XRRScreenResources* resources, RRMode id);

// Owners of what Xlib and RandR hand out, freed the way each must be.
struct FreeResources {
    void operator()(XRRScreenResources* p) const { XRRFreeScreenResources(p); }
};
struct FreeOutput {
    void operator()(XRROutputInfo* p) const { XRRFreeOutputInfo(p); }
};
struct FreeCrtc {
    void operator()(XRRCrtcInfo* p) const { XRRFreeCrtcInfo(p); }
};
struct FreeX {
    void operator()(unsigned char* p) const { XFree(p); }
};
using Resources = std::unique_ptr<XRRScreenResources, FreeResources>;
using OutputInfo = std::unique_ptr<XRROutputInfo, FreeOutput>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, FreeCrtc>;
