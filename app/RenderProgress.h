#pragma once

#include <vector>

#include "core/ColumnSink.h"

class ExitSignals;
class FrameGate;
class Gauge;
class PictureSurface;

// The window's side of a render that holds its event loop: every finished column comes here,
// on the window's thread. Between two columns an exit signal that came meanwhile is served,
// and the render ends early (HandlerInterrupted) when the program is to end. Each column
// advances the gauge, which sends a frame when its pacer and the display's gate allow one;
// the frame shows the picture's columns finished since the frame before.
//
// The workers write the picture while the render runs, so a frame reads only the columns whose
// writes are done: the run of finished columns from the left edge. Columns are handed out from
// the left and finish close together, so that run trails the newest column by a few at most.
class RenderProgress : public kestrane::ColumnSink {
public:
    // `gate` may be none; it and the gauge outlive this.
    RenderProgress(Gauge& gauge, FrameGate* gate);

    // A render of `columns` columns into `picture`, of which the first `width` lie on it.
    void Begin(PictureSurface* picture, int columns, int width);
    void Finished(int x) override;
    // Marks the columns finished since the last frame for the frame about to go out.
    void MarkFrame();
    // The render is over, run to its end or cut short: the whole picture is shown again.
    void End();

private:
    Gauge& gauge_;
    PictureSurface* picture_ = nullptr;
    ExitSignals* exitSignals_ = nullptr;
    std::vector<char> finished_;
    int width_ = 0;
    int settled_ = 0;  // columns 0 to settled_ - 1 are all finished
    int shown_ = 0;    // and columns 0 to shown_ - 1 were marked for a frame
};
