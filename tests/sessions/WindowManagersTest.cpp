// The program's window under real window managers (Openbox, xfwm4) on virtual X servers of
// the test's own, with a panel that reserves space at the bottom of the screen: the window
// fits the room that is left, follows maximising and resizing, keeps every control usable on
// 16:9 and wider screens and at twice the scale, draws sharp pictures there, opens on the
// primary of two monitors, and an error box comes up above it and takes the click.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/harness/Probe.h"
#include "tests/support/harness/Process.h"
#include "tests/support/harness/WaitFor.h"
#include "tests/support/harness/WindowManager.h"
#include "tests/support/harness/XvfbDisplay.h"

// Last: Xlib's macros clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using harness::Probe;
using harness::WaitFor;
using harness::WindowManager;
using harness::XvfbDisplay;

int HalfEven(int w)
{
    const int q = w / 2;
    if (w % 2 == 0)
        return q;
    const int lo = w > 0 ? q : q - 1;
    return lo % 2 == 0 ? lo : lo + 1;
}

constexpr int kTabRow = 24;
constexpr int kStatus = 19;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Within(const Rect& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

std::vector<long> LongProperty(Display* d, Window w, const char* name, Atom type)
{
    std::vector<long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count, &after,
                           &data) == Success && data && actual == type && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

// The window's client area in root coordinates.
Rect ClientRect(Display* d, Window w)
{
    XSync(d, False);
    Window root = 0, child = 0;
    int x = 0, y = 0, rx = 0, ry = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(d, w, root, 0, 0, &rx, &ry, &child);
    return {rx, ry, int(width), int(height)};
}

// The outer window: the window manager's frame around the client, or the client itself.
Rect OuterRect(Display* d, Window w)
{
    Window top = w;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &n))
            break;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(d, top, &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, int(width + 2 * border), int(height + 2 * border)};
}

Rect WorkArea(Display* d)
{
    const auto v = LongProperty(d, DefaultRootWindow(d), "_NET_WORKAREA", XA_CARDINAL);
    if (v.size() < 4)
        return {};
    return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

bool WindowManagerRuns(Display* d)
{
    const auto check = LongProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !check.empty() && check[0] != 0;
}

// Runs a command with DISPLAY set; its exit status.
int RunOn(const std::string& display, const std::string& command)
{
    return harness::Process::Run({"sh", "-c", command}, nullptr, {"DISPLAY=" + display});
}

// A panel along the bottom of the screen that reserves its height, as a desktop's panel does.
Window ShowPanel(Display* d, int screenWidth, int screenHeight, int height)
{
    const Window root = DefaultRootWindow(d);
    const Window panel = XCreateSimpleWindow(d, root, 0, screenHeight - height, screenWidth, height, 0, 0, 0x404040);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1};
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XMapWindow(d, panel);
    XFlush(d);
    return panel;
}

// What the window says of itself.
struct State {
    int clientW = 0, clientH = 0, side = 0, sketch = 0;
    double ratio = 0;
    Rect status, gauge;
    int pageW = 0, pageH = 0;
};

bool Ask(Probe& probe, State& s)
{
    if (!probe.Send("state"))
        return false;
    const std::string line = probe.ReadLine();
    return std::sscanf(line.c_str(), "state %d %d %d %d %lf %d %d %d %d %d %d %d %d %d %d", &s.clientW, &s.clientH,
                       &s.side, &s.sketch, &s.ratio, &s.status.x, &s.status.y, &s.status.w, &s.status.h, &s.gauge.x,
                       &s.gauge.y, &s.gauge.w, &s.gauge.h, &s.pageW, &s.pageH) == 15;
}

// The sizes the layout gives an explorer page of w x page (logical pixels): the pictures'
// side and the sketch box's.
std::pair<int, int> LaidOutFor(int w, int page)
{
    const int b = HalfEven(w) - 6;
    const int p = page - b - 6 - kStatus;
    return {b - 2, std::max(0, p - 2)};
}

// What the user could not reach or read on the explorer page, as the window says.
std::string Unusable(Probe& probe)
{
    if (!probe.Send("usable"))
        return "no answer";
    std::string line = probe.ReadLine();
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line == "usable ok" ? std::string() : line;
}

// The window as the server has it and as it says it is laid out agree, and stay so.
bool Settled(Display* d, Probe& probe, Window window, State& s)
{
    Rect before = ClientRect(d, window);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Rect now = ClientRect(d, window);
        if (!(now == before) || !Ask(probe, s))
            return false;
        // The window's size as the program has it, in its own units: at twice the scale an odd
        // number of screen pixels is half a unit either way.
        if (std::abs(s.clientW * s.ratio - now.w) >= s.ratio || std::abs(s.clientH * s.ratio - now.h) >= s.ratio)
            return false;
        // The explorer page spans the client area, or a centred part of it in a window wider
        // than its height can use, or the top part of it in a window taller than its width
        // can use.
        if (s.pageW > s.clientW || s.pageH > s.clientH - kTabRow
            || LaidOutFor(s.pageW, s.pageH) != std::make_pair(s.side, s.sketch))
            return false;
        before = now;
    }
    return true;
}

struct Desk {
    const char* name;
    const char* wm;
    int width, height;
    bool failedSave;
    int panel = 24;
    // A room wide for its height: the window takes a centred part of it.
    bool wide = false;
    const char* scaleFactor = nullptr;  // QT_SCALE_FACTOR while the program starts
    const char* resources = nullptr;    // merged into the server's X resources first
    // A room tall for its width: the window takes the top part of it.
    bool tall = false;
    // Client sizes the user gives the window at the end, one after another; a height of -1 is
    // the room's whole height (a half-screen tile).
    std::vector<std::pair<int, int>> userSizes = {};
};

void PrintTo(const Desk& desk, std::ostream* out) { *out << desk.name; }

// Whether the sketch box of a page of w x page (logical pixels), anchored at the lower right and
// as high as the strip under the pictures, would come within 2 pixels of «Разрешение»'s right
// edge (132 wide, right of the Julia picture's two 75-pixel buttons).
bool SketchReachesTheButtons(int w, int page)
{
    const int b = HalfEven(w) - 6;
    const int p = page - b - 6 - kStatus;
    return w - 2 - p < b + 4 + 75 + 132 + 2;
}

class UnderWindowManager : public testing::TestWithParam<Desk> {};

TEST_P(UnderWindowManager, WindowFitsTheWorkAreaAndFollowsItsSize)
{
    const Desk& desk = GetParam();
    XvfbDisplay x(desk.width, desk.height);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could be started here";
    Display* d = x.Display();
    WindowManager wm(x.Name(), desk.wm);
    // Running once it has published the work area.
    if (!WaitFor([&] { return WindowManagerRuns(d) && WorkArea(d).w > 0; }))
        GTEST_SKIP() << desk.wm << " could not start here";
    const Window panel = ShowPanel(d, desk.width, desk.height, desk.panel);
    // A panel mapped while the window manager still starts up may go unseen: shown again.
    for (int i = 0; i < 3 && !WaitFor([&] { return WorkArea(d).h == desk.height - desk.panel; }, 5); ++i) {
        XUnmapWindow(d, panel);
        XMapWindow(d, panel);
        XFlush(d);
    }
    ASSERT_EQ(WorkArea(d).h, desk.height - desk.panel) << "the window manager did not take the panel's strut";
    const Rect area = WorkArea(d);
    const Rect screen{0, 0, desk.width, desk.height};

    if (desk.resources) {
        ASSERT_EQ(RunOn(x.Name(), std::string("sh -c 'echo \"") + desk.resources + "\" | xrdb -merge'"), 0);
    }
    if (desk.scaleFactor)
        setenv("QT_SCALE_FACTOR", desk.scaleFactor, 1);
    Probe probe(KESTRANE_PROBE, {"window"}, x.Name());
    unsetenv("QT_SCALE_FACTOR");
    ASSERT_TRUE(probe.Started());
    unsigned long window = 0;
    ASSERT_EQ(std::sscanf(probe.ReadLine().c_str(), "ready %lu", &window), 1);

    State s;
    const auto expectFits = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(WaitFor([&] { return Settled(d, probe, window, s); }))
            << "the layout never matched the window " << ClientRect(d, window) << ": client " << s.clientW << "x"
            << s.clientH << ", page " << s.pageW << "x" << s.pageH << ", picture " << s.side << ", sketch "
            << s.sketch;
        const Rect outer = OuterRect(d, window);
        const Rect client = ClientRect(d, window);
        EXPECT_TRUE(outer.Within(area)) << outer << " outside " << area;
        for (const Rect& r : {s.status, s.gauge}) {
            // A window an odd number of screen pixels high at twice the scale is half a unit
            // lower than Qt counts it: the last screen row of the bottom strip may be cut.
            const Rect onScreen{client.x + r.x, client.y + r.y, r.w, r.h - int(s.ratio) + 1};
            EXPECT_TRUE(onScreen.Within(area)) << onScreen << " outside " << area << "; window " << client << " in "
                                               << outer;
            EXPECT_TRUE(onScreen.Within(screen));
        }
        EXPECT_EQ(Unusable(probe), "") << "window " << client << ", page " << s.pageW << "x" << s.pageH;
        // The whole height of the window, unless the sketch box would then reach the buttons:
        // then the tallest height at which it does not, the rest left empty.
        const int wholePage = s.clientH - kTabRow;
        if (SketchReachesTheButtons(s.pageW, wholePage)) {
            EXPECT_FALSE(SketchReachesTheButtons(s.pageW, s.pageH)) << "page " << s.pageW << "x" << s.pageH;
            EXPECT_TRUE(SketchReachesTheButtons(s.pageW, s.pageH + 1)) << "page " << s.pageW << "x" << s.pageH;
        } else {
            EXPECT_EQ(s.pageH, wholePage);
        }
    };

    expectFits("start-up");
    const Rect outer = OuterRect(d, window);
    if (desk.tall) {
        // The room's whole width, the height that width can use, at the top of the room.
        EXPECT_EQ(outer.x, area.x);
        EXPECT_EQ(outer.y, area.y);
        EXPECT_LE(std::abs(outer.w - area.w), int(s.ratio) - 1) << outer << " in " << area;
        EXPECT_LT(outer.h, area.h);
    } else if (!desk.wide) {
        // The window with its frame takes exactly the room left by the panel.
        EXPECT_EQ(outer, area);
    } else {
        // The room's whole height, the width that height can use, centred across the room.
        EXPECT_EQ(outer.y, area.y);
        EXPECT_LE(std::abs(outer.h - area.h), int(s.ratio) - 1) << outer << " in " << area;
        EXPECT_LT(outer.w, area.w);
        const int leftGap = outer.x - area.x;
        const int rightGap = area.x + area.w - outer.x - outer.w;
        EXPECT_LE(std::abs(rightGap - leftGap), int(2 * s.ratio)) << outer << " in " << area;
    }
    const Rect started = ClientRect(d, window);

    if (s.ratio > 1) {
        // Sharp at the screen's own pixels: the picture holds a computed column for every
        // device pixel it covers, the screen shows pixels that differ within 2 x 2 blocks,
        // and a saved picture has the device size.
        ASSERT_TRUE(probe.Send("picture"));
        Rect shown;
        int columns = 0, rows = 0;
        ASSERT_EQ(std::sscanf(probe.ReadLine().c_str(), "picture %d %d %d %d %d %d", &shown.x, &shown.y, &shown.w,
                              &shown.h, &columns, &rows),
                  6);
        EXPECT_EQ(columns, shown.w);
        EXPECT_EQ(rows, shown.h);
        EXPECT_EQ(columns, int(s.side * s.ratio + 0.5));
        int w = 0, h = 0;
        const std::vector<unsigned> shot = x.Screenshot(w, h);
        long blocks = 0, mixed = 0;
        for (int y = started.y + shown.y; y + 1 < started.y + shown.y + shown.h; y += 2)
            for (int xx = started.x + shown.x; xx + 1 < started.x + shown.x + shown.w; xx += 2) {
                const unsigned p = shot[std::size_t(y) * w + xx];
                ++blocks;
                if (shot[std::size_t(y) * w + xx + 1] != p || shot[std::size_t(y + 1) * w + xx] != p
                    || shot[std::size_t(y + 1) * w + xx + 1] != p)
                    ++mixed;
            }
        EXPECT_GT(mixed, blocks / 100) << mixed << " of " << blocks << " 2x2 blocks are not one colour";

        char dir[] = "/tmp/kestrane-jpeg-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string jpeg = std::string(dir) + "/Mandel.jpg";
        ASSERT_TRUE(probe.Send("jpeg " + jpeg));
        ASSERT_EQ(probe.ReadLine().rfind("saved", 0), 0u);
        FILE* identify = popen(("identify -format '%w %h' " + jpeg).c_str(), "r");
        int jw = 0, jh = 0;
        ASSERT_NE(identify, nullptr);
        EXPECT_EQ(std::fscanf(identify, "%d %d", &jw, &jh), 2);
        pclose(identify);
        EXPECT_EQ(jw, columns);
        EXPECT_EQ(jh, rows);
        std::system(("rm -rf " + std::string(dir)).c_str());
    }

    const std::string id = std::to_string(window);
    ASSERT_EQ(RunOn(x.Name(), "wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"), 0);
    expectFits("maximised");
    if (desk.wide) {
        EXPECT_LT(s.pageW, s.clientW) << "the explorer page takes the whole wide window";
    }
    ASSERT_EQ(RunOn(x.Name(), "wmctrl -i -r " + id + " -b remove,maximized_vert,maximized_horz"), 0);
    expectFits("back from maximised");

    if (!desk.wide) {
        ASSERT_EQ(RunOn(x.Name(), "wmctrl -i -r " + id + " -e 0,-1,-1,900,680"), 0);
        ASSERT_TRUE(WaitFor([&] { return !(ClientRect(d, window) == started); })) << "the window was not resized";
        expectFits("resized by the user");
        EXPECT_LT(ClientRect(d, window).w, started.w);
    } else {
        // Dragged wider than its height can use, then lower than it was.
        const std::string wider = std::to_string(std::min(area.w - 40, started.w * 3 / 2));
        ASSERT_EQ(RunOn(x.Name(), "wmctrl -i -r " + id + " -e 0,-1,-1," + wider + "," + std::to_string(started.h)),
                  0);
        ASSERT_TRUE(WaitFor([&] { return !(ClientRect(d, window) == started); })) << "the window was not resized";
        expectFits("made wider by the user");
        const Rect wide = ClientRect(d, window);
        ASSERT_EQ(RunOn(x.Name(), "wmctrl -i -r " + id + " -e 0,-1,-1," + std::to_string(wide.w) + ","
                                      + std::to_string(started.h * 9 / 10)),
                  0);
        ASSERT_TRUE(WaitFor([&] { return !(ClientRect(d, window) == wide); })) << "the window was not resized";
        expectFits("made lower by the user");
    }

    for (const auto& [width, height] : desk.userSizes) {
        const Rect before = ClientRect(d, window);
        const Rect frame = OuterRect(d, window);
        const int h = height > 0 ? height : area.h - (frame.h - before.h);
        const std::string size = std::to_string(width) + "x" + std::to_string(h);
        const std::string geometry = "0,-1,-1," + std::to_string(width) + "," + std::to_string(h);
        ASSERT_EQ(RunOn(x.Name(), "wmctrl -i -r " + id + " -e " + geometry), 0);
        ASSERT_TRUE(WaitFor([&] { return !(ClientRect(d, window) == before); })) << "the window was not made " << size;
        expectFits(("set by the user to " + size).c_str());
    }

    if (desk.failedSave) {
        // The save dialog, and the error box of a failed save, open above the window that
        // stays on top, and a click on the box's button reaches it.
        const auto stackedAbove = [&](unsigned long above) {
            const auto order = LongProperty(d, DefaultRootWindow(d), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
            int aboveAt = -1, windowAt = -1;
            for (int i = 0; i < int(order.size()); ++i) {
                if ((unsigned long)order[i] == above)
                    aboveAt = i;
                if ((unsigned long)order[i] == window)
                    windowAt = i;
            }
            return aboveAt > windowAt && windowAt >= 0;
        };
        ASSERT_TRUE(probe.Send("save"));
        unsigned long dialog = 0;
        ASSERT_EQ(std::sscanf(probe.ReadLine().c_str(), "dialog %lu", &dialog), 1);
        EXPECT_TRUE(WaitFor([&] { return stackedAbove(dialog); })) << "the save dialog is not above the main window";
        ASSERT_TRUE(probe.Send("go"));
        unsigned long box = 0;
        int okX = 0, okY = 0;
        const std::string line = probe.ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "box %lu %d %d", &box, &okX, &okY), 3) << line;
        ASSERT_TRUE(WaitFor([&] { return stackedAbove(box); })) << "the error box is not above the main window";
        const Rect boxRect = ClientRect(d, box);
        EXPECT_TRUE(boxRect.Within(screen));
        const int clickX = boxRect.x + okX;
        const int clickY = boxRect.y + okY;
        ASSERT_EQ(RunOn(x.Name(), "xdotool mousemove " + std::to_string(clickX) + " " + std::to_string(clickY)
                                    + " click 1"),
                  0);
        const std::string closed = probe.ReadLine();
        EXPECT_EQ(closed.rfind("box closed Cannot create file", 0), 0u) << closed;
    }

    ASSERT_TRUE(probe.Send("quit"));
    const int status = probe.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Desks, UnderWindowManager,
                         testing::Values(Desk{"openbox_1280x1024", "openbox", 1280, 1024, true},
                                         Desk{"openbox_1024x768", "openbox", 1024, 768, false},
                                         Desk{"xfwm4_1280x1024", "xfwm4", 1280, 1024, false},
                                         Desk{"xfwm4_1024x768", "xfwm4", 1024, 768, false},
                                         // Today's laptops and monitors, some at twice the scale.
                                         Desk{"openbox_1366x768", "openbox", 1366, 768, false, 30, true, nullptr,
                                              nullptr, false, {{683, 713}, {781, 713}}},
                                         Desk{"xfwm4_1920x1080", "xfwm4", 1920, 1080, false, 24, true, nullptr,
                                              nullptr, false, {{950, -1}}},
                                         Desk{"openbox_2560x1080", "openbox", 2560, 1080, false, 24, true},
                                         Desk{"openbox_1920x1080_scale_2", "openbox", 1920, 1080, false, 24, true,
                                              "2"},
                                         Desk{"openbox_3840x2160_dpi_192", "openbox", 3840, 2160, false, 48, true,
                                              nullptr, "Xft.dpi: 192"},
                                         // A portrait monitor.
                                         Desk{"openbox_1080x1920", "openbox", 1080, 1920, false, 30, false, nullptr,
                                              nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two monitors side by side, the right one primary, under Openbox: the window opens on the
// primary monitor and fits it, at the normal scale and at twice the scale (Qt told so, or the
// X resources' Xft.dpi saying 192).
TEST(OnAWideDesktop, WindowFitsThePrimaryMonitorAtEveryScale)
{
    XvfbDisplay x(3840, 1080);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could be started here";
    Display* d = x.Display();
    if (RunOn(x.Name(), "xrandr --setmonitor left 1920/508x1080/286+0+0 none") != 0
        || RunOn(x.Name(), "xrandr --setmonitor '*right' 1920/508x1080/286+1920+0 screen") != 0)
        GTEST_SKIP() << "this X server cannot be given two monitors";
    WindowManager wm(x.Name(), "openbox");
    if (!WaitFor([&] { return WindowManagerRuns(d) && WorkArea(d).w > 0; }))
        GTEST_SKIP() << "openbox could not start here";
    const Rect primary{1920, 0, 1920, 1080};

    struct Scale {
        const char* name;
        const char* environment;  // set while the program starts
        const char* resources;    // merged into the server's resources first
        double ratio;
    };
    for (const Scale& scale : {Scale{"normal", nullptr, nullptr, 1.0}, Scale{"QT_SCALE_FACTOR=2", "2", nullptr, 2.0},
                               Scale{"Xft.dpi: 192", nullptr, "Xft.dpi: 192", 2.0}}) {
        SCOPED_TRACE(scale.name);
        if (scale.resources) {
            ASSERT_EQ(RunOn(x.Name(), std::string("sh -c 'echo \"") + scale.resources + "\" | xrdb -merge'"), 0);
        }
        if (scale.environment)
            setenv("QT_SCALE_FACTOR", scale.environment, 1);
        Probe probe(KESTRANE_PROBE, {"window"}, x.Name());
        unsetenv("QT_SCALE_FACTOR");
        ASSERT_TRUE(probe.Started());
        unsigned long window = 0;
        ASSERT_EQ(std::sscanf(probe.ReadLine().c_str(), "ready %lu", &window), 1);
        State s;
        ASSERT_TRUE(WaitFor([&] { return Settled(d, probe, window, s); })) << "the layout never matched the window";
        EXPECT_EQ(s.ratio, scale.ratio);
        const Rect outer = OuterRect(d, window);
        const Rect client = ClientRect(d, window);
        EXPECT_TRUE(outer.Within(primary)) << outer << " not on " << primary;
        EXPECT_TRUE(outer.Within(WorkArea(d))) << outer << " outside " << WorkArea(d);
        // It takes the monitor's height and the width that height can use, not a corner.
        EXPECT_GT(outer.w, primary.w / 2);
        EXPECT_GT(outer.h, primary.h * 9 / 10);
        for (const Rect& r : {s.status, s.gauge}) {
            const Rect onScreen{client.x + r.x, client.y + r.y, r.w, r.h};
            EXPECT_TRUE(onScreen.Within(primary)) << onScreen << " not on " << primary;
        }
        ASSERT_TRUE(probe.Send("quit"));
        probe.Wait();
    }
}

} // namespace
