#pragma once

#include <set>
#include <utility>
#include <vector>

#include "display/service/DisplayService.h"

// A display the test controls: a screen size, the sizes it accepts, and a record of switches
// (a restore is recorded as a switch to the start-up size).
class FakeDisplay : public DisplayService {
public:
    explicit FakeDisplay(QSize screen, std::set<std::pair<int, int>> accepted = {})
        : screen_(screen), startUp_(screen), accepted_(std::move(accepted)) {}

    QSize ScreenSize() override { return screen_; }
    bool TestMode(int w, int h) override { return accepted_.count({w, h}) != 0; }
    int SetMode(int w, int h) override
    {
        switches.emplace_back(w, h);
        if (!TestMode(w, h) && QSize(w, h) != screen_)
            return -1;
        if (showsSwitches)
            screen_ = QSize(w, h);
        return 0;
    }
    int RestoreMode() override
    {
        switches.emplace_back(startUp_.width(), startUp_.height());
        screen_ = startUp_;
        return 0;
    }
    void SetScreen(QSize s) { screen_ = s; }
    // A desktop around the window: panels (a work area less than the screen) and a frame.
    QRect WorkArea() override { return workArea.isValid() ? workArea : QRect(QPoint(0, 0), screen_); }
    QMargins FrameExtents(QWidget*) override { return frame; }

    QRect workArea;
    QMargins frame;
    // false: a switch is accepted and the screen keeps its size, as under Xwayland.
    bool showsSwitches = true;

    std::vector<std::pair<int, int>> switches;

private:
    QSize screen_;
    QSize startUp_;
    std::set<std::pair<int, int>> accepted_;
};
