/*
 * Keeps a backing image in device pixels, which drawing calls write and paints copy to the screen.
 * Reads and writes first call Fit, which swaps in a fresh ground-coloured image when the size or
 * ratio has changed, so a resize drops the drawing and ends row pointers taken earlier. SetPixel
 * schedules its own repaint; code that writes through Surface must ask for one itself.
 */
#include "toolkit/SurfaceControl.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "toolkit/AccessibleFactory.h"

SurfaceControl::SurfaceControl(QWidget* parent, QColor ground) : QWidget(parent), ground_(ground)
{
    InstallAccessibleFactory();
    setMouseTracking(true);
    // Qt then erases nothing before a paint, so paintEvent can leave unfinished columns as the
    // screen had them.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize SurfaceControl::DeviceSize() const
{
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

QPoint SurfaceControl::DevicePoint(const QPointF& position) const
{
    // The platform reports device positions divided by the ratio: scaled back they are whole.
    return (position * devicePixelRatioF()).toPoint();
}

void SurfaceControl::Fit() const
{
    const qreal ratio = devicePixelRatioF();
    if (image_.size() != DeviceSize() || image_.devicePixelRatio() != ratio) {
        image_ = QImage(DeviceSize(), QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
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
    const qreal ratio = image_.devicePixelRatio();
    // Rounded outward: at a ratio of 1.5, device pixel 1 spans 0.67 to 1.33, so control pixels 0
    // and 1 are both repainted.
    update(QRectF(x / ratio, y / ratio, 1 / ratio, 1 / ratio).toAlignedRect());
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
    // The part of the image under the dirty rectangle, device pixel for device pixel.
    const qreal ratio = image_.devicePixelRatio();
    QRectF area(e->rect());
    if (finishedColumns_) {
        // Whole pixels of the control only: one that also covers an unfinished device column
        // waits for a later paint.
        const int finished = static_cast<int>(std::floor(*finishedColumns_ / ratio));
        // With 5 columns finished at a ratio of 2, floor(2.5) lets control columns 0 and 1 paint;
        // column 2 still waits for device column 5.
        area = area.intersected(QRectF(0, 0, finished, height()));
        if (area.isEmpty())
            return;
    }
    p.drawImage(area, image_, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

void SurfaceControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = DevicePoint(e->position());
    emit MouseMove(pt.x(), pt.y());
}

#include "moc_SurfaceControl.cpp"
