#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class DisplayService;
class DisplayRestorer;

// One of the standard resolutions the program offers.
struct StandardMode {
    uint16_t Width;
    uint16_t Height;
};

inline constexpr std::array<StandardMode, 8> StandardModes = {{
    {640, 480},
    {800, 600},
    {960, 720},
    {1024, 768},
    {1152, 864},
    {1280, 720},
    {1280, 960},
    {1280, 1024},
}};

// The display-mode record the catalogue keeps and hands to the display: only the colour depth,
// the width and the height are given; the display chooses everything else.
struct DisplayModeRecord {
    static constexpr uint32_t BitsPerPelField = 0x40000;
    static constexpr uint32_t PelsWidthField = 0x80000;
    static constexpr uint32_t PelsHeightField = 0x100000;
    static constexpr uint32_t GivenFields = BitsPerPelField | PelsWidthField | PelsHeightField;
    static constexpr uint32_t ModeBitsPerPel = 16;

    uint32_t Fields = 0;
    uint32_t BitsPerPel = 0;
    uint32_t PelsWidth = 0;
    uint32_t PelsHeight = 0;

    static DisplayModeRecord For(uint32_t width, uint32_t height)
    {
        return {GivenFields, ModeBitsPerPel, width, height};
    }
};

// The display-mode catalogue: the screen size at creation and the standard modes the display
// accepts, with the start-up size among them when it is not a standard one (so a switch can be
// undone without quitting). Under X the colour depth cannot be changed, so the 16 bits per
// pixel of the record travel with it but the display keeps its depth.
class TResol {
public:
    using Mode = std::pair<int32_t, int32_t>;

    // Records the screen's current size and tests every standard mode, in table order, then
    // the start-up size when the table lacks it.
    explicit TResol(DisplayService& display);
    // Puts the user's display back (RestoreMode).
    ~TResol();

    TResol(const TResol&) = delete;
    TResol& operator=(const TResol&) = delete;

    // The screen size at creation, then the accepted modes in order of size (the table's
    // order, the start-up size in its place among them); fixed once creation ends. At most
    // nine.
    const DisplayModeRecord SavedMode;
    const std::vector<Mode> Modes;
    const uint8_t ModeCount;

    // Modes[i] for an index that names an entry; (ModeCount, ModeCount) for any other index,
    // which is how callers learn the count (they pass 9).
    Mode GetMode(uint8_t i) const;
    // Switches to Modes[i] for this run of the program; 0 on success. An index that names no
    // entry switches nothing and answers nonzero. A switch after which the screen has the
    // size it had answers nonzero (kUnchanged where the display reported success) and, unless
    // an earlier switch is still to be undone, leaves nothing to restore.
    int SetMode(uint8_t i);
    static constexpr int kUnchanged = -3;
    // Gives the user back the display they had before the first switch. Only the first call
    // after a switch does anything, so the close handler, an exit signal and the destructor may
    // all call it; without a switch it changes nothing.
    void RestoreMode();

    // Something that puts the user's display back when the program ends without RestoreMode
    // (a signal, a lost X connection, a crash). It is told before every switch and after the
    // restore; the catalogue owns it.
    void SetRestorer(std::unique_ptr<DisplayRestorer> restorer);

private:
    int Apply(const DisplayModeRecord& mode);

    DisplayService& display_;
    std::unique_ptr<DisplayRestorer> restorer_;
    bool restorePending_ = false;
};

class ExitRestorer;

// Hands the catalogue a restorer that puts the user's display back on every ending. Call it once
// the catalogue exists; the catalogue owns what this returns.
ExitRestorer& InstallDisplayRestore(TResol& resol);
