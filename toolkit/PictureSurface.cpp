#include "PictureSurface.h"

#include <cstdlib>

#include <QMouseEvent>

PictureSurface::PictureSurface(QWidget* parent) : SurfaceControl(parent, Qt::black) {}

void PictureSurface::LineTo(int x, int y)
{
    // Bresenham from the current position; the end point itself is left out.
    int x0 = pos_.x(), y0 = pos_.y();
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0, pen_);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    pos_ = QPoint(x, y);
}

QImage PictureSurface::Bitmap24() const { return Image().convertToFormat(QImage::Format_RGB888); }

void PictureSurface::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = DevicePoint(e->position());
    emit MouseDown(pt.x(), pt.y());
}

#include "moc_PictureSurface.cpp"
