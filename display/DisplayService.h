#pragma once

#include <QSize>

// What the program needs of the display: the screen's size, read afresh at every call,
// and whether a size can be set, and setting it for this run of the program.
class DisplayService {
public:
    virtual ~DisplayService() = default;

    virtual QSize ScreenSize() = 0;
    virtual bool TestMode(int width, int height) = 0;
    // 0 on success, as the platform reports it; callers need not look at it.
    virtual int SetMode(int width, int height) = 0;
};
