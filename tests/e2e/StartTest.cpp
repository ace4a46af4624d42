#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <unistd.h>

#include <QImage>

#include "Palette.h"
#include "XvfbSession.h"

using namespace kestrane;

// The real program on a real (virtual) X server: its window comes up over the screen with
// both pictures drawn.
TEST(RealWindow, ShowsBothPicturesOnAnXServer)
{
    XvfbSession x(1280, 1024);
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
