// The first page without a mouse, on a real X server: Tab to the Mandelbrot picture, move the
// keyboard pointer, Enter for a Julia set, a digit to zoom, Backspace to go back. Keys go
// through the server as a keyboard's do (xdotool).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/Palette.h"
#include "core/Render.h"
#include "core/ViewWindow.h"
#include "tests/support/harness/XvfbDisplay.h"

using namespace kestrane;

namespace {

// 1280 x 1024 without a window manager: both pictures 632 x 632, Image1 at (2, 28) on screen,
// Image2 at (638, 28).
constexpr int kSide = 632;
constexpr int kManX = 2, kJulX = 638, kTop = 28;

unsigned Rgb(Color c) { return static_cast<unsigned>((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c)); }

unsigned Expected(int count) { return count == 0 ? 0u : Rgb(PaletteColor(count, 32, 0)); }

class Screen {
public:
    explicit Screen(harness::XvfbDisplay& x) : x_(x) {}
    unsigned At(int px, int py) const { return pixels_[static_cast<std::size_t>(py) * width_ + px]; }
    void Take() { pixels_ = x_.Screenshot(width_, height_); }
    // Takes screenshots until `done` holds, for at most `tries` times 50 ms.
    bool Until(const std::function<bool()>& done, int tries = 200)
    {
        for (int i = 0; i < tries; ++i) {
            Take();
            if (done())
                return true;
            usleep(50000);
        }
        return false;
    }

private:
    harness::XvfbDisplay& x_;
    std::vector<unsigned> pixels_;
    int width_ = 0, height_ = 0;
};

// Sample points of a picture, clear of its edges, where the focus mark is, of the readout of C
// along its top, and of the keyboard pointer's cross around (316, 317).
std::vector<std::pair<int, int>> Samples()
{
    std::vector<std::pair<int, int>> s;
    for (int y = 31; y < kSide - 4; y += 37)
        for (int x = 9; x < kSide - 4; x += 41)
            if (std::abs(x - 316) > 12 || std::abs(y - 317) > 12)
                s.emplace_back(x, y);
    return s;
}

bool MandelbrotShows(const Screen& s, const ViewWindow& w)
{
    std::vector<int> counts(kSide + 1);
    std::vector<ComplexPoint> points(kSide + 1);
    for (const auto& [x, y] : Samples()) {
        MandelColumnReference(w, kSide, kSide, x, 32, counts.data(), points.data());
        if (s.At(kManX + x, kTop + y) != Expected(counts[static_cast<std::size_t>(y)]))
            return false;
    }
    return true;
}

bool JuliaShows(const Screen& s, double cre, double cim)
{
    std::vector<int> counts(kSide + 1);
    for (const auto& [x, y] : Samples()) {
        JuliaColumnReference(kJuliaDefaultWindow, kSide, x, cre, cim, 32, counts.data());
        if (s.At(kJulX + x, kTop + y) != Expected(counts[static_cast<std::size_t>(y)]))
            return false;
    }
    return true;
}

}  // namespace

TEST(RealWindow, TheFirstPageWorksWithoutAMouse)
{
    harness::XvfbDisplay x(1280, 1024);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could be started here";
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const pid_t pid = x.Start(KESTRANE_BIN, KESTRANE_RESOURCES);
    const unsigned long window = x.WaitForWindow("Form1");
    ASSERT_NE(window, 0u) << "the window never appeared";
    const auto key = [&](const std::string& k) {
        ASSERT_EQ(std::system(("xdotool key --delay 20 " + k + " 2>/dev/null").c_str()), 0) << k;
    };
    setenv("DISPLAY", x.Name().c_str(), 1);
    // The pointer rests in the corner of the page, over no picture. With no window manager to
    // give the window the keyboard, it is given it directly.
    ASSERT_EQ(std::system("xdotool mousemove 1275 1015"), 0);
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + std::to_string(window)).c_str()), 0);

    Screen s(x);
    ASSERT_TRUE(s.Until([&] { return MandelbrotShows(s, kMandelDefaultWindow) && JuliaShows(s, 0, 0); }))
        << "the first pictures never showed";

    // Tab until the Mandelbrot picture shows its focus mark: black at its edge, white inside.
    const auto marked = [&] { return s.At(kManX, kTop + 300) == 0 && s.At(kManX + 1, kTop + 300) == 0xFFFFFFu; };
    bool reached = false;
    for (int tab = 0; tab < 40 && !reached; ++tab) {
        key("Tab");
        reached = s.Until([&] { return marked(); }, 20);
    }
    ASSERT_TRUE(reached) << "Tab never reached the Mandelbrot picture";

    // The keyboard pointer starts in the middle; one step down and Enter pick C there.
    key("Down");
    key("Return");
    const double cre = static_cast<double>(MapAxis(-2.25, 0.75, 316, kSide));
    const double cim = static_cast<double>(MapAxis(-1.5001, 1.5, 317, kSide));
    EXPECT_TRUE(s.Until([&] { return JuliaShows(s, cre, cim); })) << "Enter did not draw the Julia set of that C";

    // 5 zooms into the middle ninth of the focused picture.
    key("5");
    ViewWindow zoomed = kMandelDefaultWindow;
    ApplyZoomCell(zoomed, 5, kMandelDefaultWindow);
    EXPECT_TRUE(s.Until([&] { return MandelbrotShows(s, zoomed); })) << "5 did not zoom";

    EXPECT_TRUE(JuliaShows(s, cre, cim));

    // Backspace goes back to the place before the zoom.
    key("BackSpace");
    EXPECT_TRUE(s.Until([&] { return MandelbrotShows(s, kMandelDefaultWindow); })) << "Backspace did not go back";
    EXPECT_TRUE(JuliaShows(s, cre, cim));

    x.Stop(pid, SIGTERM);
}
