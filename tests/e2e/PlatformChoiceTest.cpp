// The program runs on Wayland in a Wayland session and on X otherwise, takes a platform the user
// names as named, and where nothing can be opened says so in one line and ends with status 1,
// where Qt would abort.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "display/managers/PlatformChoice.h"

namespace {

// Checks how arguments and environment values merge into one request, before anything is probed or
// chosen.
TEST(PlatformChoice, RequestFollowsArgumentsBeforeEnvironment)
{
    // After the argument list come the values for the platform, the X display, the Wayland display
    // and the Wayland socket. Here "xcb" replaces "offscreen" and ":5" replaces ":3", while the
    // Wayland values have no rival argument and pass through.
    const PlatformRequest request = ReadPlatformRequest({"kestrane", "-platform", "xcb", "--display", ":5"}, "offscreen",
                                                        ":3", "wayland-1", "7");
    EXPECT_EQ(request.named, "xcb");
    EXPECT_EQ(request.xDisplay, ":5");
    EXPECT_EQ(request.waylandDisplay, "wayland-1");
    EXPECT_TRUE(request.waylandSocket);
    // Null pointers stand for unset variables and end up as empty strings. A socket variable that
    // is set but empty counts as no socket.
    const PlatformRequest fromEnvironment = ReadPlatformRequest({"kestrane"}, "wayland", nullptr, nullptr, "");
    EXPECT_EQ(fromEnvironment.named, "wayland");
    EXPECT_EQ(fromEnvironment.xDisplay, "");
    EXPECT_FALSE(fromEnvironment.waylandSocket);
}

// Feeds ChoosePlatform made-up requests and reachability, so each outcome can be tested without a
// display server.
TEST(PlatformChoice, WaylandFirstThenXAndOneLineWhenNeither)
{
    struct Case {
        const char* name;
        PlatformRequest request;
        PlatformReach reach;
        std::string platform;             // what Qt is given; empty: as named
        // Where a problem is expected the platform is empty too, so an empty platform alone does
        // not mean success; the two fields have to be read together.
        std::optional<std::string> problem;
    };
    // The flags say, in order, whether X answers, whether Wayland answers and whether Qt's Wayland
    // platform is installed.
    const PlatformReach all{true, true, true};
    const PlatformReach none{false, false, true};
    const PlatformReach noPlugin{true, true, false};
    // With no platform named, Wayland comes first and X is the fallback: both reachable gives
    // "wayland;xcb", and a dead compositor or a lacking plugin gives plain "xcb" with no
    // complaint. Only when neither works are both reasons joined by "; ", Wayland's first. A named
    // platform gets no fallback outside its own list: "wayland" fails though X answers, but
    // "wayland;xcb" passes. With no Wayland display set, the message names "wayland-0".
    const Case cases[] = {
        {"Wayland session with Xwayland", {"", ":0", "wayland-0", false}, all, "wayland;xcb", {}},
        {"Wayland session, no X", {"", "", "wayland-0", false}, {false, true, true}, "wayland", {}},
        {"handed a connection", {"", "", "", true}, {false, true, true}, "wayland", {}},
        {"X session", {"", ":0", "", false}, all, "xcb", {}},
        {"compositor gone, X there", {"", ":0", "wayland-0", false}, {true, false, true}, "xcb", {}},
        {"no Wayland platform installed", {"", ":0", "wayland-0", false}, noPlugin, "xcb", {}},
        {"nothing set", {"", "", "", false}, none, "",
         "kestrane: cannot connect to the X display: DISPLAY is not set"},
        {"X display gone", {"", ":7", "", false}, none, "", "kestrane: cannot connect to the X display \":7\""},
        {"neither answers", {"", ":7", "wayland-9", false}, none, "",
         "kestrane: cannot connect to the Wayland display \"wayland-9\"; cannot connect to the X display \":7\""},
        {"no plugin, no X", {"", "", "wayland-0", false}, {false, true, false}, "",
         "kestrane: Qt's Wayland platform is not installed (Debian's package qt6-wayland); "
         "cannot connect to the X display: DISPLAY is not set"},
        {"Wayland named, X ignored", {"wayland", ":0", "", false}, {true, false, true}, "",
         "kestrane: cannot connect to the Wayland display \"wayland-0\""},
        {"Wayland named and there", {"wayland", "", "wayland-1", false}, {false, true, true}, "", {}},
        {"xcb with options", {"xcb:nograb", ":3", "wayland-0", false}, {true, true, true}, "", {}},
        {"xcb named, X gone", {"xcb", ":3", "wayland-0", false}, {false, true, true}, "",
         "kestrane: cannot connect to the X display \":3\""},
        {"a list falls back", {"wayland;xcb", ":3", "", false}, {true, false, true}, "", {}},
        {"offscreen not checked", {"offscreen", "", "", false}, none, "", {}},
        {"a list with offscreen", {"xcb;offscreen", "", "", false}, none, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument becomes the prefix of the problem text, as in "kestrane: cannot
        // connect".
        const PlatformChoice choice = ChoosePlatform(c.request, c.reach, "kestrane");
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(choice.problem, c.problem);
    }
}

// These predicates take the request alone, so they can be asked before any connection is tried.
TEST(PlatformChoice, OnlyTheWindowSystemsAskedForAreProbed)
{
    // X may be used even with no display set, as it is the fallback when nothing is named. Wayland
    // without a name needs a sign of a session: ":0" alone gives false, and adding "wayland-0"
    // gives true.
    EXPECT_TRUE(MayUseX({"", "", "", false}));
    EXPECT_FALSE(MayUseWayland({"", ":0", "", false}));
    EXPECT_TRUE(MayUseWayland({"", ":0", "wayland-0", false}));
    EXPECT_FALSE(MayUseX({"offscreen", ":0", "", false}));
    EXPECT_FALSE(MayUseWayland({"offscreen", ":0", "wayland-0", false}));
    // A variant such as "wayland-egl" counts as Wayland, and naming it is enough without a display
    // being set.
    EXPECT_TRUE(MayUseWayland({"wayland-egl", "", "", false}));
    EXPECT_FALSE(MayUseX({"wayland", ":0", "", false}));
}

// A display number that no server here listens on (its TCP port would lie past 65535).
QString FreeDisplay()
{
    // Abstract sockets appear here although they have no file. When the list cannot be read it
    // stays empty and only the file test counts.
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    // X displays use TCP port 6000 plus their number, so the first candidate would need 66001. The
    // loop has no upper bound and ends at the first number with neither a file nor a listed
    // socket.
    for (int n = 60001;; ++n) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (!QFileInfo::exists(QString::fromLatin1(socket)) && !listening.contains(socket + '\n'))
            return QStringLiteral(":%1").arg(n);
    }
}

// Runs the real program in environments where no window system can be opened, so the choice, the
// probing and the reporting are tested together.
TEST(PlatformChoice, TheProgramPrintsOneLineAndEndsWithStatusOne)
{
    // Nothing reserves this number; it is only found unused at this moment and then shared by all
    // the cases.
    const QString display = FreeDisplay();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A runtime folder where no compositor listens.
    const QString runtime = dir.path();
    struct Case {
        const char* name;
        QStringList args;
        QString platform;     // empty: not set
        QString displayEnv;   // empty: not set
        QString waylandEnv;   // empty: not set
        QStringList expected; // what the line must say
    };
    const QString noX = QStringLiteral("cannot connect to the X display");
    // The row asking for Wayland sets no display, so its line must name the default "wayland-0".
    // The row with both displays set must report both failures in the same line.
    const Case cases[] = {
        {"DISPLAY not set", {}, {}, {}, {}, {noX, QStringLiteral("DISPLAY is not set")}},
        {"DISPLAY names no server", {}, {}, display, {}, {noX, "\"" + display + "\""}},
        {"xcb asked for", {}, QStringLiteral("xcb"), display, {}, {noX, "\"" + display + "\""}},
        {"-display names no server", {QStringLiteral("-display"), display}, {}, {}, {}, {noX, "\"" + display + "\""}},
        {"neither Wayland nor X", {}, {}, display, QStringLiteral("wayland-kestrane"),
         {QStringLiteral("cannot connect to the Wayland display \"wayland-kestrane\""), noX}},
        {"Wayland asked for", {}, QStringLiteral("wayland"), {}, {},
         {QStringLiteral("cannot connect to the Wayland display \"wayland-0\"")}},
        // Qt has no such platform: Qt's own fatal message, turned into the program's line.
        {"a platform Qt lacks", {}, QStringLiteral("kestrane-none"), {}, {},
         {QStringLiteral("no window system could be opened")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // WAYLAND_SOCKET has to go as well, since it would announce an already open connection
        // whatever the display names say.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QLatin1String(name));
        // Wayland display names are looked up as sockets in this folder, so even "wayland-0"
        // cannot reach a compositor the tester is running.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (!c.platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        if (!c.displayEnv.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), c.displayEnv);
        if (!c.waylandEnv.isEmpty())
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), c.waylandEnv);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(KESTRANE_BIN), c.args);
        ASSERT_TRUE(program.waitForStarted(30000));
        // A program that opened a window would not end by itself. It is killed and waited for, and
        // FAIL then leaves the whole test, not just this case.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            FAIL() << "the program kept running";
        }
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Tells a deliberate exit from an abort, which QProcess reports as a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(err.endsWith(u'\n'));
        // Qt's own warnings may come first where Qt tried a platform; the program's line is last.
        const QString line = err.trimmed().section(u'\n', -1);
        // The trailing newline was trimmed before the split; otherwise the last section would be
        // empty and this prefix could not match.
        EXPECT_TRUE(line.startsWith(QStringLiteral("kestrane: "))) << err.toStdString();
        for (const QString& part : c.expected)
            EXPECT_TRUE(line.contains(part)) << err.toStdString();
        // Only the platform Qt lacks may have further lines before the program's own; in the other
        // cases a single newline means nothing else was printed.
        if (c.platform != QStringLiteral("kestrane-none")) {
            EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        }
    }
}

}  // namespace
