#pragma once

#include <QPoint>

#include "SurfaceControl.h"

// A picture control: its drawing surface starts black, keeps a pen, and draws lines.
class PictureSurface : public SurfaceControl {
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent = nullptr);

    // The pen colour lasts between calls.
    void SetPenColor(kestrane::Color color) { pen_ = color; }
    kestrane::Color PenColor() const { return pen_; }
    void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
    // A one-pixel line from the current position up to, not including, (x, y), which
    // becomes the current position.
    void LineTo(int x, int y);

    // The surface as a 24-bit bitmap of exactly the control's size in device pixels.
    QImage Bitmap24() const;

signals:
    void MouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    kestrane::Color pen_ = kestrane::kBlack;
    QPoint pos_;
};
