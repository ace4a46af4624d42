#include "tests/support/harness/KWinDisplay.h"

#include <filesystem>

namespace harness {

KWinDisplay::KWinDisplay(int width, int height, int scale, bool xwayland)
    : CompositorDisplay("kwin_wayland", true, xwayland)
{
    if (!Ok())
        return;
    // Debian gives kwin_wayland a file capability (CAP_SYS_RESOURCE), which a container
    // without it in its bounding set refuses to execute; a copy without it runs anywhere.
    const std::string copy = RuntimeDir() + "/kwin_wayland";
    std::error_code error;
    if (!std::filesystem::copy_file(FindOnPath("kwin_wayland"), copy, error)) {
        failure_ = "kwin_wayland could not be copied: " + error.message();
        return;
    }
    Launch launch;
    launch.socket = "kestrane-test";
    // Its virtual output, drawn in memory by QPainter; no lock screen, no global shortcuts.
    // Like sway it tells its Xwayland display only to what it starts, which writes it into the
    // log.
    launch.argv = {"dbus-run-session", "--", copy, "--virtual", "--no-lockscreen", "--no-global-shortcuts",
                   "--no-kactivities", "--socket=" + launch.socket, "--width=" + std::to_string(width / scale),
                   "--height=" + std::to_string(height / scale), "--scale=" + std::to_string(scale)};
    if (xwayland) {
        launch.argv.push_back("--xwayland");
        // Its Xwayland takes only clients that show its cookie; ours, of the same user, are let in.
        launch.argv.push_back("sh -c 'xhost +si:localuser:$(id -un) >/dev/null 2>&1; echo \"xserver listening on "
                              "display $DISPLAY\" >>" + RuntimeDir() + "/compositor.log'");
    }
    // KWin is a Qt program itself: it chooses its own platform and draws in software.
    launch.environment = {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "KWIN_COMPOSE=Q"};
    Start(launch);
}

} // namespace harness
