#include "SurfaceControl.h"

#include <QMouseEvent>
#include <QPainter>

SurfaceControl::SurfaceControl(QWidget* parent, QColor ground) : QWidget(parent), ground_(ground)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceControl::Fit() const
{
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(ground_);
    }
}

QImage& SurfaceControl::Surface()
{
    Fit();
    return image_;
}

const QImage& SurfaceControl::Image() const
{
    Fit();
    return image_;
}

QRgb SurfaceControl::ToRgb(kestrane::Color c)
{
    return qRgb(kestrane::RedOf(c), kestrane::GreenOf(c), kestrane::BlueOf(c));
}

void SurfaceControl::SetPixel(int x, int y, kestrane::Color color)
{
    Fit();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToRgb(color);
    update(x, y, 1, 1);
}

kestrane::Color SurfaceControl::Pixel(int x, int y) const
{
    Fit();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return kestrane::kBlack;
    const QRgb p = image_.pixel(x, y);
    return kestrane::PackColor(qRed(p), qGreen(p), qBlue(p));
}

void SurfaceControl::paintEvent(QPaintEvent* e)
{
    Fit();
    QPainter p(this);
    p.drawImage(e->rect(), image_, e->rect());
}

void SurfaceControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    emit MouseMove(pt.x(), pt.y());
}
