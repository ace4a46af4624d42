/*
 * Runs a window manager as a child process on an X display that already exists, pointing its home,
 * settings and cache paths into a fresh temporary folder instead of the user's own. The
 * constructor makes that folder before it starts the process, since the environment names it, and
 * the destructor lets go of the two in the opposite order.
 */
#include "tests/support/harness/WindowManager.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace harness {

// Any name other than "openbox" selects xfwm4, misspelt ones included.
WindowManager::WindowManager(const std::string& display, const std::string& name)
    : WindowManager(display, name == "openbox" ? Kind::Openbox : Kind::Xfwm4)
{
}

WindowManager::WindowManager(const std::string& display, Kind kind)
{
    char dir[] = "/tmp/kestrane-wm-XXXXXX";
    if (mkdtemp(dir))
        home_ = dir;
    Process::Setup setup;
    setup.environment = {"DISPLAY=" + display, "HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/config",
                         "XDG_CACHE_HOME=" + home_ + "/cache"};
    setup.ownSession = true;
    const std::vector<std::string> argv =
        kind == Kind::Openbox ? std::vector<std::string>{"openbox", "--sm-disable"}
                              // xfwm4 keeps its settings in xfconf, which needs a session bus.
                              : std::vector<std::string>{"dbus-run-session", "--", "xfwm4", "--compositor=off",
                                                         "--sm-client-disable"};
    process_ = std::make_unique<Process>(argv, setup);
}

WindowManager::~WindowManager()
{
    // The process goes before the folder that it was given as its home.
    process_.reset();
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

} // namespace harness
