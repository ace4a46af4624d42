#pragma once

typedef struct _XDisplay Display;

// Holds the X server for this connection alone while it lives, so that no other client sees
// the steps of a change in between; the release lets the others go on and waits until the
// server has done so.
class ServerGrab {
public:
    explicit ServerGrab(Display* display);
    ~ServerGrab();

    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    Display* display_;
};
