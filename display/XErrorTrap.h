#pragma once

typedef struct _XDisplay Display;

// Requests that fail answer with an X error, which Xlib's default handler turns into an exit.
// While one of these lives, errors on its connection are collected instead. Not reentrant.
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
};
