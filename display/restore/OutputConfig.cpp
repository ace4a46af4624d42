#include "display/restore/OutputConfig.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// RandR's quarter turns.
constexpr uint32_t Rotate90 = 2;
constexpr uint32_t Rotate270 = 8;

// A size in millimetres at the saved screen's pixel pitch; exactly the saved millimetres at the
// saved size, so a restore gives back the very numbers the screen had.
ScreenGeometry AtSavedPitch(const OutputConfig& saved, QSize size)
{
    if (size == QSize(saved.ScreenWidth, saved.ScreenHeight))
        return {size.width(), size.height(), saved.ScreenMmWidth, saved.ScreenMmHeight};
    const auto scale = [](int pixels, int savedMm, int savedPixels) {
        return savedPixels > 0 ? int(std::lround(double(pixels) * savedMm / savedPixels)) : 0;
    };
    return {size.width(), size.height(), scale(size.width(), saved.ScreenMmWidth, saved.ScreenWidth),
            scale(size.height(), saved.ScreenMmHeight, saved.ScreenHeight)};
}

} // namespace

QSize OrientedSize(int width, int height, uint32_t rotation)
{
    if (rotation & (Rotate90 | Rotate270))
        return {height, width};
    return {width, height};
}

RestoreSteps PlanRestore(const OutputConfig& saved, uint32_t mode, QSize modeSize, const CurrentState& now)
{
    const bool crtcAsSaved = now.Mode == mode && now.X == saved.X && now.Y == saved.Y
                             && now.Rotation == saved.Rotation && now.ShowsOutput;

    // The saved size, unless another CRTC has since been lit beyond it: the screen never cuts
    // a CRTC off.
    const QSize shown = OrientedSize(modeSize.width(), modeSize.height(), saved.Rotation);
    const QSize needed(std::max(saved.X + shown.width(), now.OthersExtent.width()),
                       std::max(saved.Y + shown.height(), now.OthersExtent.height()));
    const QSize targetSize(std::max(saved.ScreenWidth, needed.width()), std::max(saved.ScreenHeight, needed.height()));
    const ScreenGeometry target = AtSavedPitch(saved, targetSize);

    RestoreSteps steps;
    if (crtcAsSaved && now.Screen == target)
        return steps;
    ScreenGeometry screen = now.Screen;
    if (!crtcAsSaved) {
        // Room for the CRTC's new size while its present one is still lit.
        const QSize grown(std::max(now.Screen.Width, targetSize.width()),
                          std::max(now.Screen.Height, targetSize.height()));
        if (grown != QSize(now.Screen.Width, now.Screen.Height)) {
            steps.Grow = AtSavedPitch(saved, grown);
            screen = *steps.Grow;
        }
        steps.SetCrtc = true;
    }
    if (screen != target)
        steps.Final = target;
    return steps;
}

bool ServerTakes(const OutputConfig& saved, QSize modeSize, const ServerLimits& limits)
{
    constexpr uint32_t turns = 1 | Rotate90 | 4 | Rotate270;
    if (std::popcount(saved.Rotation & turns) != 1 || (saved.Rotation & ~limits.CrtcRotations) != 0)
        return false;
    const QSize shown = OrientedSize(modeSize.width(), modeSize.height(), saved.Rotation);
    return saved.ScreenWidth >= limits.MinScreen.width() && saved.ScreenHeight >= limits.MinScreen.height()
           && saved.ScreenWidth <= limits.MaxScreen.width() && saved.ScreenHeight <= limits.MaxScreen.height()
           && saved.X >= 0 && saved.Y >= 0 && qint64(saved.X) + shown.width() <= saved.ScreenWidth
           && qint64(saved.Y) + shown.height() <= saved.ScreenHeight;
}
