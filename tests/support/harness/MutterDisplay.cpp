/*
 * Builds mutter's command line and hands it to the base class, which starts it and waits for it,
 * unless the base constructor has already recorded a failure.
 */
#include "tests/support/harness/MutterDisplay.h"

namespace harness {

MutterDisplay::MutterDisplay(int width, int height, bool xwayland) : CompositorDisplay("mutter", true, xwayland)
{
    if (!Ok())
        return;
    Launch launch;
    launch.socket = "kestrane-test";
    launch.argv = {"dbus-run-session", "--", "mutter", "--headless", "--wayland", "--wayland-display=" + launch.socket,
                   "--virtual-monitor", std::to_string(width) + "x" + std::to_string(height)};
    if (!xwayland)
        launch.argv.push_back("--no-x11");
    Start(launch);
}

} // namespace harness
