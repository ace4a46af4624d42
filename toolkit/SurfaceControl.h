#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "Palette.h"

// A control that shows an image of exactly its own size and is drawn on pixel by pixel.
// Pixels stay until drawn over; a new control size starts a new image on the ground
// colour. Writes outside the control are dropped.
class SurfaceControl : public QWidget {
    Q_OBJECT

public:
    SurfaceControl(QWidget* parent, QColor ground);

    void SetPixel(int x, int y, kestrane::Color color);
    kestrane::Color Pixel(int x, int y) const;

    // The image itself, one 0xAARRGGBB word a pixel, for drawing many pixels at once.
    // Call it on the UI thread before sharing rows, so the image has its size.
    QImage& Surface();
    static QRgb ToRgb(kestrane::Color c);

signals:
    void MouseMove(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    const QImage& Image() const;

private:
    void Fit() const;

    mutable QImage image_;
    QColor ground_;
};
