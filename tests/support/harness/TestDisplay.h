#pragma once

#include <memory>
#include <string>
#include <vector>

namespace harness {

// A display of its own for a test or a benchmark, started here and stopped with the object:
// an X server (Xvfb, or Xorg on the dummy driver) or a headless Wayland compositor (weston,
// mutter, sway, KWin). What every kind tells is the environment a Qt client needs to run on
// it; each kind's own class adds what only it can do.
class TestDisplay {
public:
    enum class Kind { Xvfb, XorgDummy, Weston, Mutter, Sway, KWin };
    struct Room {
        Kind kind = Kind::Xvfb;
        int width = 0;  // device pixels
        int height = 0;
        int scale = 1;
        bool xftDpi = false;  // on X, the scale comes from Xft.dpi rather than QT_SCALE_FACTOR
        bool xwayland = false;  // under a compositor, an X client of its Xwayland
    };

    // The display a room asks for; Ok() on it tells whether it came up.
    static std::unique_ptr<TestDisplay> Start(const Room& room);

    virtual ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool Ok() const { return failure_.empty(); }
    // Why it did not come up, for the skip message.
    const std::string& Failure() const { return failure_; }
    // "NAME=value" lines that make a Qt client a client of this display.
    const std::vector<std::string>& Environment() const { return environment_; }

protected:
    TestDisplay() = default;

    std::string failure_;
    std::vector<std::string> environment_;
};

} // namespace harness
