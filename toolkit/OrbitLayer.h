#pragma once

#include <QRegion>
#include <QWidget>

#include "core/Orbit.h"
#include "core/OrbitPath.h"
#include "core/ViewWindow.h"

class SurfaceControl;

// An orbit drawn over a picture or the sketch box: a child that covers the control, lets the
// mouse through and paints on the screen only, never into the control's surface, so what is
// saved or read back from the surface is the same with or without it.
//
// Points are joined by lines in their order, the colour running from yellow through red to
// blue along the whole orbit; the start is ringed, the cycle's lines are white and its points
// ringed. Lines and points have a dark edge so that they show on any colour of the pictures.
class OrbitLayer : public QWidget {
    Q_OBJECT

public:
    // How the control lays the plane on its device pixels: the Mandelbrot picture divides its
    // width and its height, the Julia picture and the sketch box their height on both axes.
    enum class Divisors { WidthAndHeight, HeightOnly };

    // Starts hidden: show it while the orbit view is on. Show() and Clear() repaint only where
    // the orbit was and is.
    OrbitLayer(SurfaceControl* control, Divisors divisors);

    // Shows the first `shown` points of `orbit` (all when negative) in the plane `window`.
    void Show(const kestrane::Orbit& orbit, const kestrane::ViewWindow& window, int shown = -1);
    void Clear();
    bool Showing() const { return showing_; }
    const kestrane::Orbit& Shown() const { return orbit_; }
    // How many of its points are drawn.
    int ShownCount() const;
    // The lines and points as they are drawn, in device pixels of the control.
    const kestrane::OrbitPath& Path() const { return path_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Trace();
    // Where the path paints, in the layer's own pixels, to the nearest tiles: a move repaints
    // the picture under the orbit only, not all of it.
    QRegion Covered() const;

    SurfaceControl* control_;
    Divisors divisors_;
    kestrane::Orbit orbit_;
    kestrane::ViewWindow window_;
    int shown_ = -1;
    bool showing_ = false;
    kestrane::OrbitPath path_;
    QRegion covered_;
};
