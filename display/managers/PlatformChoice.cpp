/*
 * Works out which platform list to hand to Qt, or which line to print when none can be opened.
 * ChoosePlatformForThisProcess gathers the arguments and environment into a request, probes the
 * window systems that request may use, and passes the results to ChoosePlatform, which decides
 * from its arguments alone. PlatformStartGuard covers a failure that comes after the probes, by
 * swapping in a message handler that ends the process on a fatal message. Guard and handler share
 * two file-level variables, so two guards must not overlap.
 */
#include "display/managers/PlatformChoice.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

// The value of Qt's option `name` (given as -name or --name, followed by its value).
std::optional<std::string> Option(const std::vector<std::string>& args, const std::string& name)
{
    // The last occurrence wins, and the loop bound leaves out an option that ends the list without
    // a value. With "-platform xcb --platform wayland" the result is "wayland".
    std::optional<std::string> value;
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "-" + name || args[i] == "--" + name)
            value = args[i + 1];
    return value;
}

enum class Kind { X, Wayland, Other };

Kind KindOf(std::string entry)
{
    // Options after the colon don't matter here. Without a colon, find gives npos and substr keeps
    // the whole entry.
    entry = entry.substr(0, entry.find(':'));
    if (entry == "xcb")
        return Kind::X;
    // A prefix test, so that variants such as "wayland-egl" count as Wayland too.
    if (entry.rfind("wayland", 0) == 0)
        return Kind::Wayland;
    return Kind::Other;
}

// The entries of a platform list, in the order Qt tries them.
std::vector<Kind> Entries(const std::string& list)
{
    std::vector<Kind> kinds;
    std::size_t start = 0;
    while (start <= list.size()) {
        // For "wayland;xcb" the pieces are 0 to 7 and 8 to 11; start then becomes 12, past the
        // size of 11, and the loop ends. Empty pieces are skipped, so an empty list yields no
        // entries.
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start)
            kinds.push_back(KindOf(list.substr(start, end - start)));
        start = end + 1;
    }
    return kinds;
}

bool Contains(const std::vector<Kind>& kinds, Kind kind)
{
    for (Kind k : kinds)
        if (k == kind)
            return true;
    return false;
}

// A session names its compositor; libwayland's own default name is not taken as one.
bool WaylandSession(const PlatformRequest& request)
{
    return !request.waylandDisplay.empty() || request.waylandSocket;
}

std::string WaylandName(const PlatformRequest& request)
{
    // The default name serves a request that names Wayland outside a Wayland session. The result
    // is never empty, which WaylandServerAccepts relies on when it looks at the first character.
    return request.waylandDisplay.empty() ? std::string("wayland-0") : request.waylandDisplay;
}

std::string WaylandProblem(const PlatformRequest& request, const PlatformReach& reach)
{
    // The missing plugin is reported first: without it, a reachable compositor would not help.
    if (!reach.waylandPlugin)
        return "Qt's Wayland platform is not installed (Debian's package qt6-wayland)";
    return "cannot connect to the Wayland display \"" + WaylandName(request) + "\"";
}

std::string XProblem(const PlatformRequest& request)
{
    if (request.xDisplay.empty())
        return "cannot connect to the X display: DISPLAY is not set";
    return "cannot connect to the X display \"" + request.xDisplay + "\"";
}

bool WaylandServerAccepts(const PlatformRequest& request)
{
    // The variable stands for a connection that is already open, so there is no path to try.
    if (request.waylandSocket)
        return true;
    std::string path = WaylandName(request);
    // An absolute name is used as it is; any other is taken relative to XDG_RUNTIME_DIR, without
    // which it cannot be resolved.
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    // A path that fills sun_path completely is refused too, because copy writes no terminating
    // zero; the zeroed address supplies it after a shorter path.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // This shows that something listens on the socket; no Wayland message is exchanged before it
    // is closed.
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// Where Qt looks for its platforms: the folder QT_QPA_PLATFORM_PLUGIN_PATH names, the
// platforms folders below QT_PLUGIN_PATH's entries and below Qt's own plugin folder.
bool WaylandPluginInstalled()
{
    QStringList folders;
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        folders << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    for (const QString& entry : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << entry + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (!QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

bool XServerAccepts(const PlatformRequest& request)
{
    // Given null, XOpenDisplay takes the name from DISPLAY itself.
    Display* display = XOpenDisplay(request.xDisplay.empty() ? nullptr : request.xDisplay.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace

PlatformRequest ReadPlatformRequest(const std::vector<std::string>& args, const char* platformEnv,
                                    const char* displayEnv, const char* waylandEnv, const char* waylandSocketEnv)
{
    PlatformRequest request;
    // An argument hides the environment variable even when its value is empty.
    if (const auto arg = Option(args, "platform"))
        request.named = *arg;
    else if (platformEnv)
        request.named = platformEnv;
    if (const auto arg = Option(args, "display"))
        request.xDisplay = *arg;
    else if (displayEnv)
        request.xDisplay = displayEnv;
    if (waylandEnv)
        request.waylandDisplay = waylandEnv;
    // A variable that is set but empty counts as not set.
    request.waylandSocket = waylandSocketEnv && *waylandSocketEnv;
    return request;
}

bool MayUseX(const PlatformRequest& request)
{
    return request.named.empty() || Contains(Entries(request.named), Kind::X);
}

bool MayUseWayland(const PlatformRequest& request)
{
    // With no platform named, Wayland needs a sign of a session, whereas X is always worth a try.
    // A named list decides by its entries alone.
    return request.named.empty() ? WaylandSession(request) : Contains(Entries(request.named), Kind::Wayland);
}

PlatformChoice ChoosePlatform(const PlatformRequest& request, const PlatformReach& reach, const std::string& program)
{
    PlatformChoice choice;
    // One entry of another kind anywhere in the list skips the checks: "offscreen;xcb" returns
    // with neither a platform nor a problem.
    const std::vector<Kind> named = Entries(request.named);
    // Offscreen, VNC and the like are not checked: Qt opens them or says why.
    if (Contains(named, Kind::Other))
        return choice;
    const bool wayland = MayUseWayland(request) && reach.waylandServer && reach.waylandPlugin;
    const bool x = MayUseX(request) && reach.x;
    // With both reachable, the order makes Qt try Wayland first. For a named list the field stays
    // empty, and one reachable entry is enough to let the list stand.
    if (named.empty())
        choice.platform = wayland && x ? "wayland;xcb" : wayland ? "wayland" : x ? "xcb" : "";
    if (wayland || x)
        return choice;
    std::string line = program + ": ";
    // When both were possible the two reasons share the line, as in: kestrane: cannot connect to
    // the Wayland display "wayland-0"; cannot connect to the X display ":0".
    if (MayUseWayland(request))
        line += WaylandProblem(request, reach) + (MayUseX(request) ? "; " : "");
    if (MayUseX(request))
        line += XProblem(request);
    choice.problem = line;
    return choice;
}

std::string ProgramName(const char* argv0)
{
    // A caller may pass a null or empty argv[0], so a fixed name stands in. "/usr/bin/kestrane"
    // gives "kestrane".
    const std::string path = argv0 && *argv0 ? argv0 : "kestrane";
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PlatformChoice ChoosePlatformForThisProcess(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    const PlatformRequest request = ReadPlatformRequest(args, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                        std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET"));
    // What is not probed stays false, which ChoosePlatform does not mistake for a failure, since
    // it asks the same MayUse functions.
    PlatformReach reach;
    if (MayUseWayland(request)) {
        reach.waylandPlugin = WaylandPluginInstalled();
        reach.waylandServer = WaylandServerAccepts(request);
    }
    if (MayUseX(request))
        reach.x = XServerAccepts(request);
    return ChoosePlatform(request, reach, ProgramName(argc > 0 ? argv[0] : nullptr));
}

namespace {

// A Qt message handler is a plain function without a user pointer, so the guard's data has to live
// here.
std::string guardedProgram;
QtMessageHandler handlerBefore = nullptr;

void EndInsteadOfAborting(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (handlerBefore)
            handlerBefore(type, context, message);
        return;
    }
    // Qt's message suggests reinstalling; what helps is the list of the platforms it has.
    const QString listed = QStringLiteral("Available platform plugins are:");
    const int at = message.indexOf(listed);
    // Keeps the text after the heading if Qt listed its platforms, otherwise the first line of the
    // message.
    const QString reason = at >= 0 ? QStringLiteral("Qt's platforms here are ") + message.mid(at + listed.size()).trimmed()
                                   : message.section(QLatin1Char('\n'), 0, 0).trimmed();
    std::fprintf(stderr, "%s: no window system could be opened; %s\n", guardedProgram.c_str(), qPrintable(reason));
    std::fflush(stderr);
    // Returning would let Qt abort. _Exit runs no destructors or atexit handlers, so nothing half
    // started is torn down.
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard(std::string program)
{
    // The name is set before the handler that prints it can be called.
    guardedProgram = std::move(program);
    handlerBefore = qInstallMessageHandler(EndInsteadOfAborting);
}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(handlerBefore);
    handlerBefore = nullptr;
}
