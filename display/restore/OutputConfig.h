#pragma once

#include <cstdint>
#include <optional>

#include <QSize>

// How the switched output and the screen around it are set up: everything a restore puts back.
// Plain values, so the decisions below can be made (and checked) without a server.
struct OutputConfig {
    // RandR ids: the output, the CRTC that shows it and the mode itself (which fixes the refresh
    // rate; two modes of one size at different rates are different modes).
    uint32_t Output = 0;
    uint32_t Crtc = 0;
    uint32_t Mode = 0;
    int32_t X = 0;
    int32_t Y = 0;
    // RandR rotation and reflection bits as the CRTC reports them.
    uint32_t Rotation = 1;
    // The mode as the output shows it, before rotation; with the rate, what a stand-in mode must
    // match should the mode itself be gone.
    int32_t ModeWidth = 0;
    int32_t ModeHeight = 0;
    uint32_t DotClock = 0;
    uint32_t HTotal = 0;
    uint32_t VTotal = 0;
    // The screen (framebuffer), in pixels and millimetres.
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t ScreenMmWidth = 0;
    int32_t ScreenMmHeight = 0;

    bool operator==(const OutputConfig&) const = default;
};

// The size a mode of width x height covers on the screen under this rotation: a quarter turn
// either way swaps the sides, reflections change nothing.
QSize OrientedSize(int width, int height, uint32_t rotation);

// What this server takes, as far as a restore of a saved configuration is concerned.
struct ServerLimits {
    // The rotation and reflection bits that the saved CRTC can do.
    uint32_t CrtcRotations = 1;
    // The screen sizes the server reports it can have.
    QSize MinScreen;
    QSize MaxScreen;
};

// True when the server takes every value a restore of saved would set: one quarter turn, with
// only rotations and reflections the CRTC can do, and a screen size within the server's range
// that holds the mode (modeSize, in the output's own orientation) where it is placed. A record
// with a value the server refuses would fail part-way and leave the program's mode behind.
bool ServerTakes(const OutputConfig& saved, QSize modeSize, const ServerLimits& limits);

// A screen size in pixels and millimetres.
struct ScreenGeometry {
    int Width = 0;
    int Height = 0;
    int MmWidth = 0;
    int MmHeight = 0;

    bool operator==(const ScreenGeometry&) const = default;
};

// Where the display is now, as far as a restore of saved is concerned.
struct CurrentState {
    // The saved CRTC now: its mode (0: off), position, rotation, and whether it shows the saved
    // output.
    uint32_t Mode = 0;
    int X = 0;
    int Y = 0;
    uint32_t Rotation = 1;
    bool ShowsOutput = false;
    ScreenGeometry Screen;
    // The lower right corner of every other lit CRTC: the screen must hold them too.
    QSize OthersExtent;
};

// The requests that put saved back, in order: resize the screen (to make room for the CRTC),
// set the CRTC, resize the screen again (to the saved size). Nothing at all when the display
// is already as saved.
struct RestoreSteps {
    std::optional<ScreenGeometry> Grow;
    bool SetCrtc = false;
    std::optional<ScreenGeometry> Final;

    bool Nothing() const { return !Grow && !SetCrtc && !Final; }
};

// mode: the mode to set, saved.Mode or a stand-in of the same size and rate; modeSize its size
// in the output's own orientation.
RestoreSteps PlanRestore(const OutputConfig& saved, uint32_t mode, QSize modeSize, const CurrentState& now);
