#pragma once

typedef struct _XDisplay Display;

// A connection of its own to the named X display (nullptr: $DISPLAY), or nullptr when there is
// no such server or it does not speak RandR 1.2 or later, which switching and restoring need.
Display* OpenRandRDisplay(const char* displayName);
