#include "XDisplayCheck.h"

#include <cstdlib>

#include <X11/Xlib.h>

namespace {

// The value of Qt's option `name` (given as -name or --name, followed by its value).
std::optional<std::string> Option(const std::vector<std::string>& args, const std::string& name)
{
    std::optional<std::string> value;
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "-" + name || args[i] == "--" + name)
            value = args[i + 1];
    return value;
}

} // namespace

std::optional<std::string> XDisplayToCheck(const std::vector<std::string>& args,
                                           const char* platformEnv, const char* displayEnv,
                                           const char* waylandEnv)
{
    std::string platform;
    if (const auto arg = Option(args, "platform"))
        platform = *arg;
    else if (platformEnv)
        platform = platformEnv;
    // A list names the platforms to try in turn; options follow a colon.
    platform = platform.substr(0, platform.find(';'));
    platform = platform.substr(0, platform.find(':'));
    if (platform.empty()) {
        // Qt's own choice: X11, unless a Wayland session may be taken instead.
        if (waylandEnv && *waylandEnv)
            return std::nullopt;
    } else if (platform != "xcb") {
        return std::nullopt;
    }
    if (const auto arg = Option(args, "display"))
        return *arg;
    return std::string(displayEnv ? displayEnv : "");
}

std::optional<std::string> XDisplayProblem(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    const std::optional<std::string> name =
        XDisplayToCheck(args, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!name)
        return std::nullopt;
    if (Display* display = XOpenDisplay(name->empty() ? nullptr : name->c_str())) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    std::string program = argc > 0 && argv[0] ? argv[0] : "kestrane";
    program = program.substr(program.rfind('/') == std::string::npos ? 0 : program.rfind('/') + 1);
    if (name->empty())
        return program + ": cannot connect to the X display: DISPLAY is not set";
    return program + ": cannot connect to the X display \"" + *name + "\"";
}
