#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "PictureSurface.h"

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void PaintBox::Fit() const
{
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(palette().color(QPalette::Window));
    }
}

void PaintBox::SetPixel(int x, int y, kestrane::Color color)
{
    Fit();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    image_.setPixel(x, y, PictureSurface::ToRgb(color));
    update(x, y, 1, 1);
}

kestrane::Color PaintBox::Pixel(int x, int y) const
{
    Fit();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return kestrane::kBlack;
    const QRgb p = image_.pixel(x, y);
    return kestrane::PackColor(qRed(p), qGreen(p), qBlue(p));
}

QImage& PaintBox::Surface()
{
    Fit();
    return image_;
}

void PaintBox::Changed() { repaint(); }

void PaintBox::paintEvent(QPaintEvent* e)
{
    Fit();
    QPainter p(this);
    p.drawImage(e->rect(), image_, e->rect());
}

void PaintBox::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    emit MouseMove(pt.x(), pt.y());
}
