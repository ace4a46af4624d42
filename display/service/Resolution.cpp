#include "display/service/Resolution.h"

#include <algorithm>
#include <memory>
#include <string>

#include <QSize>

#include "display/restore/DisplayRestorer.h"
#include "display/restore/ExitRestorer.h"
#include "display/service/DisplayService.h"

namespace {

// The standard modes the display accepts, in table order. A start-up size outside the table
// that the display accepts joins them, in order of size (width, then height, as the table
// runs), so that the user can come back to the screen's own mode after a switch.
std::vector<TResol::Mode> AcceptedModes(DisplayService& display, const DisplayModeRecord& startUp)
{
    std::vector<TResol::Mode> modes;
    bool standard = false;
    for (const StandardMode& entry : StandardModes) {
        const DisplayModeRecord probe = DisplayModeRecord::For(entry.Width, entry.Height);
        standard = standard || (probe.PelsWidth == startUp.PelsWidth && probe.PelsHeight == startUp.PelsHeight);
        if (display.TestMode(int(probe.PelsWidth), int(probe.PelsHeight)))
            modes.emplace_back(int32_t(probe.PelsWidth), int32_t(probe.PelsHeight));
    }
    const TResol::Mode own(int32_t(startUp.PelsWidth), int32_t(startUp.PelsHeight));
    if (!standard && display.TestMode(own.first, own.second))
        modes.insert(std::upper_bound(modes.begin(), modes.end(), own), own);
    return modes;
}

DisplayModeRecord CurrentMode(DisplayService& display)
{
    const QSize size = display.ScreenSize();
    return DisplayModeRecord::For(uint32_t(size.width()), uint32_t(size.height()));
}

} // namespace

TResol::TResol(DisplayService& display)
    : SavedMode(CurrentMode(display)),
      Modes(AcceptedModes(display, SavedMode)),
      ModeCount(uint8_t(Modes.size())),
      display_(display)
{
}

TResol::~TResol()
{
    RestoreMode();
}

TResol::Mode TResol::GetMode(uint8_t i) const
{
    if (i < Modes.size())
        return Modes[i];
    return {ModeCount, ModeCount};
}

int TResol::SetMode(uint8_t i)
{
    if (i >= Modes.size())
        return -2;
    const DisplayModeRecord mode = DisplayModeRecord::For(uint32_t(Modes[i].first), uint32_t(Modes[i].second));
    // Armed before the switch: an ending between the switch and a later arming would
    // otherwise leave the new mode behind.
    const std::string ticket = display_.RestoreTicket();
    if (restorer_)
        restorer_->Arm(ticket);
    const bool pendingBefore = restorePending_;
    const QSize before = display_.ScreenSize();
    restorePending_ = true;
    const int result = Apply(mode);
    // A switch that left the screen as it was (refused, or accepted and not shown, as some
    // servers do) is not one to undo: the display leaves what it recorded for the restore
    // and the restorer stands down, unless an earlier switch still is to be undone.
    const QSize wanted(int(mode.PelsWidth), int(mode.PelsHeight));
    if (wanted != before && display_.ScreenSize() == before) {
        if (!pendingBefore) {
            restorePending_ = false;
            display_.RestoreMode();
            if (restorer_)
                restorer_->Disarm();
        }
        return result != 0 ? result : kUnchanged;
    }
    // Again when the switch has recorded something new, for when the shared record is lost.
    if (restorer_) {
        const std::string recorded = display_.RestoreTicket();
        if (recorded != ticket)
            restorer_->Arm(recorded);
    }
    return result;
}

void TResol::RestoreMode()
{
    // A run that never switched leaves the display alone: what it shows may be the user's own
    // or another run's switch, and neither is ours to change.
    if (!restorePending_)
        return;
    restorePending_ = false;
    // Not SavedMode's size: the display puts back the user's exact configuration (mode and
    // so refresh rate, rotation, position, screen size), which a width and height cannot name.
    display_.RestoreMode();
    if (restorer_)
        restorer_->Disarm();
}

void TResol::SetRestorer(std::unique_ptr<DisplayRestorer> restorer)
{
    restorer_ = std::move(restorer);
}

int TResol::Apply(const DisplayModeRecord& mode)
{
    return display_.SetMode(int(mode.PelsWidth), int(mode.PelsHeight));
}

ExitRestorer& InstallDisplayRestore(TResol& resol)
{
    auto restorer = std::make_unique<ExitRestorer>([&resol] { resol.RestoreMode(); });
    ExitRestorer& installed = *restorer;
    resol.SetRestorer(std::move(restorer));
    return installed;
}
