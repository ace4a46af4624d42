#pragma once

#include <optional>

#include <QColor>
#include <QImage>
#include <QWidget>

#include "core/Palette.h"

// A control that shows an image of exactly its own size and is drawn on pixel by pixel.
// Pixels stay until drawn over; a new control size starts a new image on the ground
// colour. Writes outside the control are dropped.
//
// The image has the control's size in device pixels, so that at a device pixel ratio above 1
// every pixel of the screen is drawn, not a block of them: a control 631 pixels wide at twice
// the scale holds 1262 columns. A fractional size rounds to the nearest whole pixel (half
// away from zero), as Qt rounds a window's size. Pixel positions, the image and the mouse
// positions this control reports are all in device pixels; at a ratio of 1 they are the
// control's own pixels.
class SurfaceControl : public QWidget {
    Q_OBJECT

public:
    SurfaceControl(QWidget* parent, QColor ground);

    void SetPixel(int x, int y, kestrane::Color color);
    kestrane::Color Pixel(int x, int y) const;

    // The control's size in device pixels: the size of its image.
    QSize DeviceSize() const;

    // The image itself, one 0xAARRGGBB word a pixel, for drawing many pixels at once.
    // Call it on the UI thread before sharing rows, so the image has its size.
    QImage& Surface();
    static QRgb ToRgb(kestrane::Color c);

    // While other threads write the image column by column, paints read only its first
    // `columns` device columns, which are finished; the rest of what a paint covers keeps what
    // the screen showed before. None (the default) lets paints read the whole image.
    void SetFinishedColumns(std::optional<int> columns) { finishedColumns_ = columns; }

signals:
    void MouseMove(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    const QImage& Image() const;
    // A mouse position in the control as a device pixel of the image.
    QPoint DevicePoint(const QPointF& position) const;

private:
    void Fit() const;

    mutable QImage image_;
    QColor ground_;
    std::optional<int> finishedColumns_;
};
