#include "tests/support/harness/SwayDisplay.h"

#include <fstream>

#include <unistd.h>

namespace harness {

SwayDisplay::SwayDisplay(int width, int height, int scale, bool xwayland) : CompositorDisplay("sway", false, xwayland)
{
    if (!Ok())
        return;
    Launch launch;
    // sway refuses to run as root; as root the test runs it as nobody, in a runtime folder of
    // nobody's that root's clients reach all the same.
    const bool asNobody = geteuid() == 0;
    // One output of that size and no bar: a lone window's tile is the output less the title
    // bar sway draws. sway names its Xwayland display only to what it starts, which writes it
    // into the log; its Xwayland takes clients of sway's own user, and root's too once told so.
    const std::string config = RuntimeDir() + "/sway.config";
    std::ofstream out(config);
    out << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << scale << "\n";
    if (xwayland)
        out << "xwayland enable\nexec sh -c '" << (asNobody ? "xhost +si:localuser:root; " : "")
            << "echo \"xserver listening on display $DISPLAY\" >>" << RuntimeDir() << "/compositor.log'\n";
    else
        out << "xwayland disable\n";
    out.close();
    launch.argv = {"sway", "--config", config};
    if (asNobody) {
        if (chown(RuntimeDir().c_str(), 65534, 65534) != 0 || chown(config.c_str(), 65534, 65534) != 0) {
            failure_ = "the runtime folder could not be given to nobody";
            return;
        }
        launch.user = 65534;
    }
    // Headless, drawn in memory, without input devices.
    launch.environment = {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
    Start(launch);
}

} // namespace harness
