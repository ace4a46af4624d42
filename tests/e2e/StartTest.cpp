#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QImage>

#include "core/Palette.h"
#include "tests/support/harness/XvfbDisplay.h"

// Last: Xlib's macros clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace kestrane;

// The real program on a real (virtual) X server: its window comes up over the screen with
// both pictures drawn.
TEST(RealWindow, ShowsBothPicturesOnAnXServer)
{
    harness::XvfbDisplay x(1280, 1024);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could be started here";

    const pid_t pid = x.Start(KESTRANE_BIN, KESTRANE_RESOURCES);
    ASSERT_NE(x.WaitForWindow("Form1"), 0u) << "the window never appeared";
    // Give the window a moment to paint after mapping; then read the screen.
    std::vector<unsigned> px;
    int w = 0, h = 0;
    bool painted = false;
    for (int i = 0; i < 100 && !painted; ++i) {
        usleep(100000);
        px = x.Screenshot(w, h);
        painted = px[(28 + 316) * w + 2 + 316] == 0 && px[28 * w + 2] != 0;
    }
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1024);

    QImage shot(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx)
            shot.setPixel(xx, y, px[y * w + xx]);
    shot.save(SCREENSHOT_OUT);

    // Screen 1280 x 1024, no window manager: the page is 1280 x 1000 below the tab row,
    // frames 634, pictures 632 x 632; Image1 at (2, 28) on screen, Image2 at (638, 28).
    const auto at = [&](int xx, int yy) { return px[yy * w + xx]; };
    const auto rgbOf = [](Color c) { return static_cast<unsigned>((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c)); };
    // Mandelbrot: its top left escapes after 5 steps; the main cardioid is black.
    EXPECT_EQ(at(2, 28), rgbOf(PaletteColor(5, 32, 0)));
    EXPECT_EQ(at(2 + 470, 28 + 316), 0u);
    // Julia of 0: a black disc in the middle, colour at the corners.
    EXPECT_EQ(at(638 + 316, 28 + 316), 0u);
    EXPECT_EQ(at(638, 28), rgbOf(PaletteColor(4, 32, 0)));

    // Many colours in each picture: they are drawn, not blank.
    for (int left : {2, 638}) {
        std::set<unsigned> colours;
        for (int yy = 28; yy < 28 + 632; yy += 4)
            for (int xx = left; xx < left + 632; xx += 4)
                colours.insert(at(xx, yy));
        EXPECT_GE(colours.size(), 10u) << left;
    }

    const int status = x.Stop(pid, SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
}

// The window carries the program's identity: its icon is the program's own, and the class a
// dock matches it to its menu entry by is the one that entry names.
TEST(RealWindow, CarriesTheProgramsIconAndClass)
{
    harness::XvfbDisplay x(1024, 768);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could be started here";
    const pid_t pid = x.Start(KESTRANE_BIN, KESTRANE_RESOURCES);
    const unsigned long window = x.WaitForWindow("Form1");
    ASSERT_NE(window, 0u) << "the window never appeared";

    std::string entryClass;
    std::ifstream entry(KESTRANE_DESKTOP_ENTRY);
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("StartupWMClass=", 0) == 0)
            entryClass = line.substr(15);
    ASSERT_FALSE(entryClass.empty()) << "the desktop entry names no StartupWMClass";
    // As a user's tools read it: WM_CLASS(STRING) = "instance", "class".
    FILE* xprop = popen(("xprop -display " + x.Name() + " -id " + std::to_string(window) + " WM_CLASS").c_str(), "r");
    ASSERT_NE(xprop, nullptr);
    char buffer[256] = {};
    const bool read = std::fgets(buffer, sizeof buffer, xprop) != nullptr;
    pclose(xprop);
    ASSERT_TRUE(read);
    const std::string wmClass = buffer;
    const auto quoted = wmClass.rfind(", \"");
    ASSERT_NE(quoted, std::string::npos) << wmClass;
    EXPECT_EQ(wmClass.substr(quoted + 3, wmClass.find('"', quoted + 3) - quoted - 3), entryClass) << wmClass;

    // _NET_WM_ICON: width, height, then ARGB pixels, for each size; the 32-pixel one is the
    // program's icon of that size.
    ::Display* d = x.Display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 22, False, XA_CARDINAL,
                                 &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << "the window has no icon";
    const long* v = reinterpret_cast<const long*>(data);
    const QImage expected = QImage(QString::fromUtf8(KESTRANE_ICONS "/32x32.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(expected.width(), 32);
    bool found = false;
    for (unsigned long i = 0; i + 2 <= count && !found; i += 2 + v[i] * v[i + 1]) {
        if (v[i] != 32 || v[i + 1] != 32 || i + 2 + 32 * 32 > count)
            continue;
        found = true;
        // Qt keeps the icon premultiplied on the way, so half-transparent pixels may come back a
        // step or two off in colour.
        for (int k = 0; k < 32 * 32; ++k) {
            const QRgb got = static_cast<QRgb>(v[i + 2 + k]);
            const QRgb want = expected.pixel(k % 32, k / 32);
            ASSERT_EQ(qAlpha(got), qAlpha(want)) << "pixel " << k;
            for (const int shift : {0, 8, 16})
                ASSERT_LE(std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)), qAlpha(want) == 255 ? 0 : 2)
                    << "pixel " << k;
        }
    }
    XFree(data);
    EXPECT_TRUE(found) << "no 32 x 32 icon among the window's";

    x.Stop(pid, SIGTERM);
}
