#include "tests/support/harness/CompositorDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace harness {

namespace {

// The display the compositor's Xwayland listens on, from its log (weston's words, mutter's, or
// those the test's own start-up command writes for sway and KWin); empty until it says so.
std::string XwaylandDisplay(const std::string& text)
{
    std::size_t start = std::string::npos;
    for (const std::string said : {"xserver listening on display ", "Using public X11 display "}) {
        const std::size_t at = text.find(said);
        if (at != std::string::npos)
            start = at + said.size();
    }
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_first_of(" ,\n", start) - start);
}

// The socket a compositor named for itself in the runtime folder (its lock file aside).
std::string NumberedSocket(const std::string& runtimeDir)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("wayland-", 0) == 0 && entry.is_socket(error))
            return name;
    }
    return {};
}

} // namespace

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

CompositorDisplay::CompositorDisplay(const std::string& program, bool ownBus, bool xwayland)
    : program_(program), ownBus_(ownBus), xwayland_(xwayland)
{
    if (FindOnPath(program).empty() || (ownBus && FindOnPath("dbus-run-session").empty())) {
        failure_ = program + " is not installed";
        return;
    }
    if (xwayland && FindOnPath("Xwayland").empty()) {
        failure_ = "Xwayland is not installed";
        return;
    }
    char dir[] = "/tmp/kestrane-wayland-XXXXXX";
    if (!mkdtemp(dir)) {
        failure_ = "no runtime folder";
        return;
    }
    runtimeDir_ = dir;
}

std::string CompositorDisplay::Log() const
{
    std::ifstream in(runtimeDir_ + "/compositor.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CompositorDisplay::Start(Launch launch)
{
    // Where X servers make their sockets; on a machine that never ran one it is missing.
    if (xwayland_ && mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);

    Process::Setup setup;
    setup.environment = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY", "DISPLAY"};
    setup.environment.insert(setup.environment.end(), launch.environment.begin(), launch.environment.end());
    setup.log = runtimeDir_ + "/compositor.log";
    setup.ownSession = true;
    setup.user = launch.user;
    // Made here, so that what it starts as that user may write to it too.
    std::ofstream(setup.log).close();
    if (launch.user != uid_t(-1) && chown(setup.log.c_str(), launch.user, launch.user) != 0) {
        failure_ = "the log could not be given to the compositor's user";
        return;
    }
    process_ = std::make_unique<Process>(launch.argv, setup);

    // The socket appears once the compositor takes clients; bounded, for a broken one.
    socket_ = launch.socket;
    bool ready = false;
    for (int i = 0; i < 200 && process_->Started(); ++i) {
        if (socket_.empty())
            socket_ = NumberedSocket(runtimeDir_);
        struct stat st = {};
        if (!socket_.empty() && stat((runtimeDir_ + "/" + socket_).c_str(), &st) == 0) {
            // mutter and KWin make their sockets a little before they have their outputs.
            usleep(ownBus_ ? 500000 : 100000);
            const std::string log = Log();
            const bool shellReady = launch.readyWords.empty() || log.find(launch.readyWords) != std::string::npos;
            // Xwayland itself starts at the first X client.
            if (xwayland_)
                xDisplay_ = XwaylandDisplay(log);
            ready = shellReady && (!xwayland_ || !xDisplay_.empty());
            if (ready)
                break;
        }
        int status = 0;
        if (process_->Ended(status))
            break;
        usleep(50000);
    }
    if (!ready) {
        failure_ = program_ + " did not come up (see its log in " + runtimeDir_ + ")";
        return;
    }
    if (xwayland_) {
        environment_ = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb",
                        "DISPLAY=" + xDisplay_, "XAUTHORITY="};
        // mutter's Xwayland takes only clients that show the cookie it leaves in the runtime
        // folder.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_, error))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                environment_.back() = "XAUTHORITY=" + entry.path().string();
        return;
    }
    environment_ = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland",
                    "DISPLAY="};
}

CompositorDisplay::~CompositorDisplay()
{
    // Its session (dbus-run-session, Xwayland) ends with it.
    process_.reset();
    if (!runtimeDir_.empty() && Ok()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }
}

} // namespace harness
