#pragma once

#include <optional>
#include <string>
#include <vector>

// Which window system the program runs on, decided before the application object exists.
//
// In a Wayland session the program runs as a Wayland client and falls back to X (Qt's platform
// list "wayland;xcb"); elsewhere it runs on X. A platform the user names (-platform, or
// QT_QPA_PLATFORM) is taken as named. Qt aborts the program, with a message about reinstalling
// it, when none of the platforms it tries can be opened: the program finds that out first and
// ends with one line of its own and status 1.

// What the user and the session ask for, read from the arguments and the environment.
struct PlatformRequest {
    // The -platform argument, else QT_QPA_PLATFORM: a list separated by ';', each entry
    // possibly followed by options after ':'. Empty: none named.
    std::string named;
    // The -display argument, else $DISPLAY; empty: not set.
    std::string xDisplay;
    // $WAYLAND_DISPLAY; empty: not set.
    std::string waylandDisplay;
    // $WAYLAND_SOCKET is set: the compositor that started the program handed it a connection.
    bool waylandSocket = false;
};

// What could be reached, asked only of the window systems the request involves.
struct PlatformReach {
    bool x = false;
    // The compositor accepts a connection.
    bool waylandServer = false;
    // Qt's Wayland platform (Debian's qt6-wayland) is installed.
    bool waylandPlugin = false;
};

struct PlatformChoice {
    // What to give Qt as -platform; empty: what the user named stands.
    std::string platform;
    // Set when nothing can be opened: the one line to print before ending with status 1.
    std::optional<std::string> problem;
};

PlatformRequest ReadPlatformRequest(const std::vector<std::string>& args, const char* platformEnv,
                                    const char* displayEnv, const char* waylandEnv, const char* waylandSocketEnv);

// Whether the request may end on X, or on Wayland; only these are probed.
bool MayUseX(const PlatformRequest& request);
bool MayUseWayland(const PlatformRequest& request);

// The decision, from plain values; `program` is the name the line starts with.
PlatformChoice ChoosePlatform(const PlatformRequest& request, const PlatformReach& reach, const std::string& program);

// The program's name as its lines start with it: the last part of argv[0].
std::string ProgramName(const char* argv0);

// The same for this process: its arguments and environment, the servers probed now.
PlatformChoice ChoosePlatformForThisProcess(int argc, char** argv);

// While one of these lives, a fatal message from Qt (a platform that was there could not be
// opened after all) is printed as one line that starts with `program`, and the program ends
// with status 1 instead of aborting. It covers the start of the application object.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(std::string program);
    ~PlatformStartGuard();

    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};
