#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "Palette.h"

// A picture control that owns a drawing surface of exactly its own size. Pixels stay until
// drawn over; when the control changes size the surface takes the new size and starts
// black (every layout run is followed by new renders). Writes outside are dropped.
class PictureSurface : public QWidget {
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent = nullptr);

    void SetPixel(int x, int y, kestrane::Color color);
    kestrane::Color Pixel(int x, int y) const;

    // The pen colour lasts between calls.
    void SetPenColor(kestrane::Color color) { pen_ = color; }
    kestrane::Color PenColor() const { return pen_; }
    void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
    // A one-pixel line from the current position up to, not including, (x, y), which
    // becomes the current position.
    void LineTo(int x, int y);

    // Direct access for the renderers: row y of the surface, one 0xAARRGGBB word a pixel.
    // Call Surface() first on the UI thread so the image has its size before rows are shared.
    QImage& Surface();
    static QRgb ToRgb(kestrane::Color c);

    // The surface as a 24-bit bitmap of exactly the control's size.
    QImage Bitmap24() const;

signals:
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Fit() const;

    mutable QImage image_;
    kestrane::Color pen_ = kestrane::kBlack;
    QPoint pos_;
};
