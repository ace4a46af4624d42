#pragma once

#include <optional>
#include <string>

#include "DisplayService.h"
#include "OutputConfig.h"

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

    // The size of the output the program switches (the primary one, or the first connected
    // one); the whole screen's size when that output is off.
    QSize ScreenSize() override;
    // The output offers a mode of exactly width x height that fits the screen's size range.
    bool TestMode(int width, int height) override;
    // 0 when the output now shows width x height; nonzero when the server refused or no such
    // mode exists, and then the display is as it was.
    int SetMode(int width, int height) override;
    // Leaves the record of the user's configuration that the first switch joined; the last
    // instance to leave sets that configuration back (see SharedOriginal). Nothing when this
    // instance never switched.
    int RestoreMode() override;
    // "<display name> <member window>": what the guard needs to leave the record for us.
    std::string RestoreTicket() override;

private:
    QSize RootSize();
    // The window that names this instance in the record, made at first use.
    unsigned long Member();

    Display* display_ = nullptr;
    unsigned long root_ = 0;
    // Millimetres per pixel at connection time, kept across resizes so the server's idea of
    // the screen's resolution stays the same.
    double mmPerPixelX_ = 25.4 / 96;
    double mmPerPixelY_ = 25.4 / 96;
    // The display's name as this connection has it: Qt's server, whatever $DISPLAY says.
    std::string name_;
    // The user's configuration as it was at start-up (the one on record if an instance had
    // switched then); recorded for every instance at its first switch unless some other
    // instance recorded it first.
    std::optional<OutputConfig> original_;
    unsigned long member_ = 0;
    bool joined_ = false;
};
