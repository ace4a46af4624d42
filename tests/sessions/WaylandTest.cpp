// The window on a compositor that the test starts: weston, whose panel reserves the top of the
// screen and which publishes no work area, GNOME's mutter, sway, which tiles, and KDE's KWin; as a Wayland
// client, and on weston also as an X client of Xwayland. The window itself says whether every
// control can be reached in the size it was given, whether its dialogs belong to it, and
// whether it offers a resolution switch, which neither kind of session can carry out. What a
// Wayland client sends the compositor is read from libwayland's own log of it (WAYLAND_DEBUG):
// its app id, that it asks to be maximised, and the size of every buffer it commits, which
// must fit the size the compositor gave, below the panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "tests/support/harness/Probe.h"
#include "tests/support/harness/TestDisplay.h"

namespace {

using harness::TestDisplay;

struct Session {
    const char* name;
    TestDisplay::Kind kind;
    int width;  // device pixels
    int height;
    int scale;
    int panel;  // logical pixels the compositor's panel takes at the top
    // A tiling compositor gives the window its tile only after it is shown, and Qt may commit
    // a frame or two at the size the window had while it takes the tile in; in the others the
    // first size the compositor gives is the maximised one.
    bool tiles = false;
    bool xwayland = false;  // the window as an X client of the compositor's Xwayland
};

std::ostream& operator<<(std::ostream& out, const Session& s) { return out << s.name; }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the log says of the window's main surface (the first that became a toplevel): a buffer
// attached to it beyond the size the compositor had last configured (none when every buffer
// fitted), the last configured size and the last buffer's, in device pixels.
struct Commits {
    std::string beyond;
    int configuredW = 0;
    int configuredH = 0;
    int attached = 0;
    int lastW = 0;
    int lastH = 0;
};

Commits ReadCommits(const std::string& log, int scale)
{
    static const std::regex line(
        R"((get_xdg_surface\(new id xdg_surface@\d+, (wl_surface@\d+)\))|)"
        R"((create_buffer\(new id (wl_buffer@\d+), \d+, (\d+), (\d+),)|)"
        R"(((wl_surface@\d+)\.attach\((wl_buffer@\d+),)|)"
        R"((xdg_toplevel@\d+\.configure\((\d+), (\d+),))");
    Commits c;
    std::string main;
    std::string toplevel;
    std::map<std::string, std::pair<int, int>> buffers;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].matched && main.empty())
            main = m[2];
        else if (m[3].matched)
            buffers[m[4]] = {std::stoi(m[5]), std::stoi(m[6])};
        else if (m[7].matched && m[8] == main) {
            ++c.attached;
            const auto [w, h] = buffers[m[9]];
            c.lastW = w;
            c.lastH = h;
            if (c.configuredW > 0 && (w > c.configuredW || h > c.configuredH))
                c.beyond = std::to_string(w) + " x " + std::to_string(h) + " in " + std::to_string(c.configuredW) + " x "
                           + std::to_string(c.configuredH);
        } else if (m[10].matched) {
            // The first toplevel's configures: the main window's (the dialogs' come after it).
            const std::string of = m[10].str().substr(0, m[10].str().find('.'));
            if (toplevel.empty())
                toplevel = of;
            if (of == toplevel && std::stoi(m[11]) > 0) {
                c.configuredW = std::stoi(m[11]) * scale;
                c.configuredH = std::stoi(m[12]) * scale;
            }
        }
    }
    return c;
}

// Opens the save dialog, then the box that says the save failed; each is to belong to the
// window.
void OwnDialogs(harness::Probe& probe)
{
    ASSERT_TRUE(probe.Send("save"));
    unsigned long id = 0;
    int transient = 0;
    std::string line = probe.ReadLine();
    ASSERT_EQ(std::sscanf(line.c_str(), "dialog %lu %d", &id, &transient), 2) << line;
    EXPECT_EQ(transient, 1) << "the save dialog";
    ASSERT_TRUE(probe.Send("go"));
    int okX = 0;
    int okY = 0;
    line = probe.ReadLine();
    ASSERT_EQ(std::sscanf(line.c_str(), "box %lu %d %d %d", &id, &okX, &okY, &transient), 4) << line;
    EXPECT_EQ(transient, 1) << "the error box";
    ASSERT_TRUE(probe.Send("dismiss"));
    EXPECT_EQ(probe.ReadLine().rfind("box closed ", 0), 0u);
}

// Under Xwayland: what the window (named Form1) says its desktop entry is
// (_KDE_NET_WM_DESKTOP_FILE, which KDE's window manager reads), one line each.
std::string DesktopFileNames(const std::vector<std::string>& environment)
{
    std::string command;
    for (const std::string& variable : environment)
        command += "'" + variable + "' ";
    command = "env " + command + "sh -c 'for w in $(xdotool search --name Form1); do "
                                 "xprop -id $w _KDE_NET_WM_DESKTOP_FILE; done' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class OnWayland : public testing::TestWithParam<Session> {};

TEST_P(OnWayland, WindowFitsBelowThePanelNamesItselfAndOwnsItsDialogs)
{
    const Session& s = GetParam();
    const auto display = TestDisplay::Start({s.kind, s.width, s.height, s.scale, false, s.xwayland});
    if (!display->Ok())
        GTEST_SKIP() << display->Failure();
    const std::string log = testing::TempDir() + "kestrane-wayland-" + s.name + ".log";
    std::vector<std::string> environment = display->Environment();
    // libwayland writes every message to standard error, which the probe's answers are not;
    // it goes to the log read below (an X client's standard error goes there too).
    environment.push_back("WAYLAND_DEBUG=1");
    harness::Probe probe("/bin/sh", {"-c", "exec \"$0\" window 2>\"$1\"", KESTRANE_PROBE, log}, environment);
    ASSERT_TRUE(probe.Started());
    ASSERT_EQ(probe.ReadLine().rfind("ready ", 0), 0u) << ReadAll(log).substr(0, 2000);

    // Every control can be reached in the size the compositor gave, once the window has
    // settled in it (a compositor may give a second size while it starts).
    std::string usable;
    for (int i = 0; i < 100 && usable != "usable ok\n"; ++i) {
        if (i > 0)
            usleep(100000);
        ASSERT_TRUE(probe.Send("usable"));
        usable = probe.ReadLine();
    }
    EXPECT_EQ(usable, "usable ok\n");
    // Maximised: the room below the panel less the window's title bar and borders. Through
    // Xwayland weston may maximise the window a moment after it is first usable at a smaller
    // size, so its state is read until it has the room (at most five seconds).
    const int roomW = s.width / s.scale;
    const int roomH = s.height / s.scale - s.panel;
    int clientW = 0;
    int clientH = 0;
    int resolution = -1;
    for (int i = 0; i < 50; ++i) {
        if (i > 0)
            usleep(100000);
        ASSERT_TRUE(probe.Send("state"));
        const std::string state = probe.ReadLine();
        ASSERT_EQ(std::sscanf(state.c_str(), "state %d %d %*d %*d %*f %*d %*d %*d %*d %*d %*d %*d %*d %*d %*d %d",
                              &clientW, &clientH, &resolution),
                  3)
            << state;
        if (clientW >= roomW - 12 && clientH >= roomH - 60)
            break;
    }
    EXPECT_EQ(resolution, 0) << "«Разрешение» offers a switch that the session cannot make";
    // Through Xwayland the window names its desktop entry as KDE's window manager reads it.
    if (s.xwayland) {
        const std::string names = DesktopFileNames(display->Environment());
        EXPECT_NE(names.find("_KDE_NET_WM_DESKTOP_FILE(UTF8_STRING) = \"org.kestrane.Kestrane\""), std::string::npos)
            << names;
        EXPECT_EQ(names.find("not found"), std::string::npos) << names;
    }
    EXPECT_LE(clientW, roomW);
    EXPECT_GE(clientW, roomW - 12) << "the window does not take the width it was given";
    EXPECT_LE(clientH, roomH);
    EXPECT_GE(clientH, roomH - 60) << "the window does not take the height it was given";

    // Not as a Wayland client of sway: there Qt 6.4 now and then frees a frame callback twice
    // and aborts when a dialog is closed within a frame of its first one, as the probe closes
    // it (2 runs of about 40 here); a user does not close a dialog that fast.
    const bool dialogs = s.kind != TestDisplay::Kind::Sway || s.xwayland;
    if (dialogs) {
        OwnDialogs(probe);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(probe.Send("quit"));
    EXPECT_EQ(probe.Wait(), 0);

    if (s.xwayland)
        return;
    const std::string requests = ReadAll(log);
    EXPECT_NE(requests.find("set_app_id(\"org.kestrane.Kestrane\")"), std::string::npos);
    EXPECT_NE(requests.find("set_maximized()"), std::string::npos);
    // The dialogs' parent is the window's toplevel, as the compositor is told.
    const std::regex parented(R"(\.set_parent\(xdg_toplevel@)");
    if (dialogs) {
        EXPECT_GE(std::distance(std::sregex_iterator(requests.begin(), requests.end(), parented), std::sregex_iterator()),
                  2);
    }
    // The window drawn at the size the compositor gave, that size below the panel, and no
    // buffer beyond it.
    const Commits commits = ReadCommits(requests, s.scale);
    EXPECT_GT(commits.attached, 0);
    EXPECT_EQ(std::make_pair(commits.lastW, commits.lastH), std::make_pair(commits.configuredW, commits.configuredH));
    if (!s.tiles) {
        EXPECT_EQ(commits.beyond, "");
    }
    EXPECT_LE(commits.configuredW, s.width);
    EXPECT_LE(commits.configuredH, s.height - s.panel * s.scale);
}

using K = TestDisplay::Kind;
INSTANTIATE_TEST_SUITE_P(
    Sessions, OnWayland,
    testing::Values(Session{"weston_1366x768", K::Weston, 1366, 768, 1, 32},
                    Session{"weston_2732x1536_scale_2", K::Weston, 2732, 1536, 2, 32},
                    Session{"weston_1080x1920", K::Weston, 1080, 1920, 1, 32},
                    Session{"mutter_1920x1080", K::Mutter, 1920, 1080, 1, 0},
                    Session{"mutter_1080x1920", K::Mutter, 1080, 1920, 1, 0},
                    // A lone window's tile: the output less sway's title bar.
                    Session{"sway_1920x1080", K::Sway, 1920, 1080, 1, 0, true},
                    Session{"sway_1080x1920", K::Sway, 1080, 1920, 1, 0, true},
                    Session{"weston_xwayland_1366x768", K::Weston, 1366, 768, 1, 32, false, true},
                    Session{"weston_xwayland_1080x1920", K::Weston, 1080, 1920, 1, 32, false, true},
                    Session{"mutter_xwayland_1920x1080", K::Mutter, 1920, 1080, 1, 0, false, true},
                    Session{"sway_xwayland_1920x1080", K::Sway, 1920, 1080, 1, 0, true, true},
                    // KDE's KWin on its virtual output, without Plasma's panel.
                    Session{"kwin_1920x1080", K::KWin, 1920, 1080, 1, 0},
                    Session{"kwin_xwayland_1920x1080", K::KWin, 1920, 1080, 1, 0, false, true}),
    [](const testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

}  // namespace
