#pragma once

#include <memory>
#include <string>
#include <vector>

class WaylandSession;
class XvfbSession;

// A display of its own for a test or a benchmark, started here: Xvfb, or headless weston,
// mutter, sway or KWin with Qt's Wayland platform or, through the compositor's Xwayland, its X
// platform; and the environment a Qt client needs to run on it.
class TestDisplay {
public:
    enum class Kind { Xvfb, Weston, Mutter, Sway, KWin };
    struct Room {
        Kind kind = Kind::Xvfb;
        int width = 0;  // device pixels
        int height = 0;
        int scale = 1;
        bool xftDpi = false;  // on X, the scale comes from Xft.dpi rather than QT_SCALE_FACTOR
        bool xwayland = false;  // under a compositor, an X client of its Xwayland
    };

    explicit TestDisplay(const Room& room);
    ~TestDisplay();

    bool Ok() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    const std::vector<std::string>& Environment() const { return environment_; }

private:
    std::unique_ptr<XvfbSession> x_;
    std::unique_ptr<WaylandSession> wayland_;
    std::vector<std::string> environment_;
    std::string failure_;
};
