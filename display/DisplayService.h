#pragma once

#include <string>

#include <QSize>

// What the program needs of the display: the screen's size, read afresh at every call,
// and whether a size can be set, setting it for this run of the program, and putting the
// user's display back.
class DisplayService {
public:
    virtual ~DisplayService() = default;

    virtual QSize ScreenSize() = 0;
    virtual bool TestMode(int width, int height) = 0;
    // 0 on success, as the platform reports it; callers need not look at it.
    virtual int SetMode(int width, int height) = 0;

    // Gives the user back the display they had before this program first switched it; nothing
    // when this run never switched (or another run that switched is still going). 0 when
    // done or nothing was due.
    virtual int RestoreMode() = 0;
    // What a helper process needs to do the same after this process is gone; empty when no
    // helper can do it.
    virtual std::string RestoreTicket() { return {}; }
};
