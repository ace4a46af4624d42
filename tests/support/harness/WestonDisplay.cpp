#include "tests/support/harness/WestonDisplay.h"

namespace harness {

WestonDisplay::WestonDisplay(int width, int height, int scale, bool xwayland)
    : CompositorDisplay("weston", false, xwayland)
{
    if (!Ok())
        return;
    Launch launch;
    launch.socket = "kestrane-test";
    launch.argv = {"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + launch.socket,
                   // weston takes the size in the output's own units
                   "--width=" + std::to_string(width / scale), "--height=" + std::to_string(height / scale),
                   "--scale=" + std::to_string(scale), "--idle-time=0",
                   // Its log then shows its shell's requests, among them the one that says the
                   // panel is up: a window maximised before that is given the whole output.
                   "--logger-scopes=log,proto"};
    if (xwayland)
        launch.argv.push_back("--xwayland");
    launch.readyWords = "desktop_ready()";
    Start(launch);
}

} // namespace harness
