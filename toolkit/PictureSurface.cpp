#include "PictureSurface.h"

#include <cstdlib>

#include <QMouseEvent>
#include <QPainter>

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureSurface::Fit() const
{
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(Qt::black);
    }
}

QImage& PictureSurface::Surface()
{
    Fit();
    return image_;
}

QRgb PictureSurface::ToRgb(kestrane::Color c)
{
    return qRgb(kestrane::RedOf(c), kestrane::GreenOf(c), kestrane::BlueOf(c));
}

void PictureSurface::SetPixel(int x, int y, kestrane::Color color)
{
    Fit();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToRgb(color);
    update(x, y, 1, 1);
}

kestrane::Color PictureSurface::Pixel(int x, int y) const
{
    Fit();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return kestrane::kBlack;
    const QRgb p = image_.pixel(x, y);
    return kestrane::PackColor(qRed(p), qGreen(p), qBlue(p));
}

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

QImage PictureSurface::Bitmap24() const
{
    Fit();
    return image_.convertToFormat(QImage::Format_RGB888);
}

void PictureSurface::paintEvent(QPaintEvent* e)
{
    Fit();
    QPainter p(this);
    p.drawImage(e->rect(), image_, e->rect());
}

void PictureSurface::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    emit MouseMove(pt.x(), pt.y());
}

void PictureSurface::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    emit MouseDown(pt.x(), pt.y());
}
