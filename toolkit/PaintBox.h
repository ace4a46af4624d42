#pragma once

#include <QImage>
#include <QWidget>

#include "Palette.h"

// A box drawn on directly. What is drawn shows until it is drawn over again; a new size
// starts empty.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    void SetPixel(int x, int y, kestrane::Color color);
    kestrane::Color Pixel(int x, int y) const;
    // The whole box as 0xAARRGGBB words, for drawing many pixels at once; call Changed() after.
    QImage& Surface();
    void Changed();

signals:
    void MouseMove(int x, int y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void Fit() const;
    mutable QImage image_;
};
