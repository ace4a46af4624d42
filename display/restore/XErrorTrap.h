#pragma once

typedef struct _XDisplay Display;

// Requests that fail answer with an X error, which Xlib's default handler turns into an exit.
// While one of these lives, errors on its connection are collected instead. Traps nest: an
// outer trap also sees the errors caught inside an inner one.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();

    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Some request since the trap was set failed.
    bool Failed();

private:
    Display* display_;
    int outerError_ = 0;
    // The handler before this trap (Xlib's XErrorHandler, whose event type is unnamed here).
    void (*previous_)() = nullptr;
};
