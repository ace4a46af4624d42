#pragma once

#include <optional>
#include <string>

#include "display/restore/OutputConfig.h"
#include "display/restore/SharedOriginal.h"
#include "display/service/DisplayService.h"

#include <vector>

typedef struct _XDisplay Display;

// The display under X: sizes are the modes the RandR output offers (in its own orientation), a
// switch sets the output's CRTC to that mode and resizes the screen to match, and a restore
// gives back the exact configuration the user had. It keeps its own X connection, so every
// answer comes from the server at the moment of the call rather than from Qt's view of the
// screen, which only catches up after events are processed.
class XRandRDisplay : public DisplayService {
public:
    // nullptr: the display named by $DISPLAY.
    explicit XRandRDisplay(const char* displayName = nullptr);
    ~XRandRDisplay() override;

    XRandRDisplay(const XRandRDisplay&) = delete;
    XRandRDisplay& operator=(const XRandRDisplay&) = delete;

    // Connected to a server that speaks RandR 1.2 or later.
    bool Ok() const { return display_ != nullptr; }
    // The server is Xwayland: a Wayland compositor shows its windows, through a window
    // manager of its own, and sets the modes.
    bool UnderXwayland() const { return modesFixed_; }

    // The size of the output the program switches (the primary one, or else the first one
    // that is lit); the whole screen's size when no output is lit.
    QSize ScreenSize() override;
    // The output offers a mode of exactly width x height that fits the screen's size range.
    // Never under Xwayland, whose modes do not change the screen.
    bool TestMode(int width, int height) override;
    // 0 when the output now shows width x height; nonzero when the server refused, no such
    // mode exists or the server accepted the mode but shows another size.
    int SetMode(int width, int height) override;
    // Leaves the record of the user's configuration that the switches joined; the last
    // instance to leave sets every recorded output back (see SharedOriginal). Nothing when
    // this instance never switched.
    int RestoreMode() override;
    // What the guard needs to leave the record for us, or to put back what we switched
    // should the record be gone (see GuardTicket).
    std::string RestoreTicket() override;

private:
    QSize RootSize();
    // The window and token that name this instance in the record, made at first use.
    SharedOriginal::Member Self();

    Display* display_ = nullptr;
    unsigned long root_ = 0;
    // Millimetres per pixel at connection time, kept across resizes so the server's idea of
    // the screen's resolution stays the same.
    double mmPerPixelX_ = 25.4 / 96;
    double mmPerPixelY_ = 25.4 / 96;
    // The display's name as this connection has it: Qt's server, whatever $DISPLAY says.
    std::string name_;
    // Under Xwayland no mode is offered or set.
    bool modesFixed_ = false;
    // Each output this instance switched, as the user had it before the first switch of it (as
    // on record then), in the order of those switches: what comes back should the record be
    // damaged or gone.
    std::vector<OutputConfig> originals_;
    // The same outputs as this instance saw them just before its first switch of each: what
    // comes back should the server refuse the record's.
    std::vector<OutputConfig> seen_;
    unsigned long member_ = 0;
    uint64_t token_ = 0;
    bool joined_ = false;
};
