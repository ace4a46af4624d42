// Without an X display the program says so in one line and ends with status 1, where Qt
// would abort; on platforms that need no X display nothing is checked.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "XDisplayCheck.h"

namespace {

// Calls XDisplayToCheck with literal arguments and values in the place of the environment
// variables, so no process starts and the tester's own session has no influence on the result.
TEST(NoDisplay, TheDisplayCheckedFollowsPlatformAndArguments)
{
    struct Case {
        std::vector<std::string> args;
        const char* platform;
        const char* display;
        const char* wayland;
        // The two empty-looking answers differ: nullopt means no X display needs checking, while
        // an empty string means X is needed but no display is named.
        std::optional<std::string> checked;
    };
    // The rows fix the precedence. A -platform argument beats the platform variable: "xcb" over
    // "offscreen" gives ":3", and the reverse gives nullopt. WAYLAND_DISPLAY matters while no
    // platform is named: "wayland-0" beside ":3" gives nullopt, but with "xcb" named the answer is
    // ":3" again.
    const Case cases[] = {
        {{"kestrane"}, nullptr, ":3", nullptr, ":3"},
        {{"kestrane"}, nullptr, nullptr, nullptr, ""},
        {{"kestrane"}, "xcb", ":3", nullptr, ":3"},
        {{"kestrane"}, "xcb:nograb", ":3", nullptr, ":3"},
        {{"kestrane"}, "xcb", ":3", "wayland-0", ":3"},
        {{"kestrane"}, "offscreen", nullptr, nullptr, std::nullopt},
        {{"kestrane"}, "minimal", ":3", nullptr, std::nullopt},
        {{"kestrane"}, "wayland", ":3", nullptr, std::nullopt},
        {{"kestrane"}, "offscreen;xcb", ":3", nullptr, std::nullopt},
        {{"kestrane"}, nullptr, ":3", "wayland-0", std::nullopt},
        {{"kestrane", "-platform", "offscreen"}, "xcb", ":3", nullptr, std::nullopt},
        {{"kestrane", "-platform", "xcb"}, "offscreen", ":3", nullptr, ":3"},
        {{"kestrane", "-display", ":5"}, nullptr, ":3", nullptr, ":5"},
        {{"kestrane", "--display", ":5"}, "xcb", nullptr, nullptr, ":5"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args)
            trace += a + " ";
        // A null pointer stands for an unset variable and is shown as "-", since adding a null
        // char pointer to a std::string is undefined.
        trace += std::string("platform=") + (c.platform ? c.platform : "-") + " DISPLAY=" + (c.display ? c.display : "-") +
                 " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "-");
        SCOPED_TRACE(trace);
        EXPECT_EQ(XDisplayToCheck(c.args, c.platform, c.display, c.wayland), c.checked);
    }
}

// A display number that no server here listens on (its TCP port would lie past 65535).
QString FreeDisplay()
{
    // This list also holds abstract sockets, which leave no file in /tmp. If it cannot be opened
    // it counts as empty, and the file test alone decides.
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int n = 60001;; ++n) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(n);
        // The newline closes the match at the end of the entry, so a socket for display 600010
        // does not make 60001 look taken.
        if (!QFileInfo::exists(QString::fromLatin1(socket)) && !listening.contains(socket + '\n'))
            return QStringLiteral(":%1").arg(n);
    }
}

// Starts the real program once per case with a controlled environment and checks its exit and both
// output streams.
TEST(NoDisplay, TheProgramPrintsOneLineAndEndsWithStatusOne)
{
    const QString display = FreeDisplay();
    struct Case {
        const char* name;
        QStringList args;
        QString platform;     // empty: not set
        QString displayEnv;   // empty: not set
        QString expected;     // what the line must name
    };
    const Case cases[] = {
        {"DISPLAY not set", {}, {}, {}, QStringLiteral("DISPLAY is not set")},
        {"DISPLAY names no server", {}, {}, display, "\"" + display + "\""},
        {"xcb asked for", {}, QStringLiteral("xcb"), display, "\"" + display + "\""},
        {"-display names no server", {QStringLiteral("-display"), display}, {}, {}, "\"" + display + "\""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The rest of the tester's environment stays, but these would let the program find a
        // working display or another platform and not fail as the case expects.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QLatin1String(name));
        if (!c.platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        if (!c.displayEnv.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), c.displayEnv);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QStringLiteral(KESTRANE_BIN), c.args);
        ASSERT_TRUE(program.waitForStarted(30000));
        // A program that found a display would keep running, so it is killed and reaped before
        // FAIL leaves the test, which also skips the remaining cases.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            FAIL() << "the program kept running";
        }
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // An abort shows up as a crash exit, so this is checked besides the status code.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(err.endsWith(u'\n'));
        // Together with the check that the text ends in a newline, a count of 1 means exactly one
        // complete line.
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("cannot connect to the X display"))) << err.toStdString();
        EXPECT_TRUE(err.contains(c.expected)) << err.toStdString();
    }
}

}  // namespace
