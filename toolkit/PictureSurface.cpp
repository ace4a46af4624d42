#include "toolkit/PictureSurface.h"

#include <cstdlib>

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// One notch of an ordinary wheel, in the eighths of a degree Qt reports.
constexpr int kNotch = 120;

}  // namespace

PictureSurface::PictureSurface(QWidget* parent) : SurfaceControl(parent, Qt::black)
{
    setFocusPolicy(Qt::StrongFocus);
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

QImage PictureSurface::Bitmap24() const { return Image().convertToFormat(QImage::Format_RGB888); }

void PictureSurface::ShowKeyboardPointer(std::optional<QPoint> at)
{
    if (at == keyboardPointer_)
        return;
    keyboardPointer_ = at;
    update();
}

void PictureSurface::MarkKeyboardFocus()
{
    if (!focusByKeys_) {
        focusByKeys_ = true;
        update();
    }
}

void PictureSurface::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = DevicePoint(e->position());
    lastMouse_ = pt;
    focusByKeys_ = false;
    ShowKeyboardPointer(std::nullopt);
    emit MouseDown(pt.x(), pt.y());
}

void PictureSurface::mouseMoveEvent(QMouseEvent* e)
{
    lastMouse_ = DevicePoint(e->position());
    // The mouse is the pointer again.
    ShowKeyboardPointer(std::nullopt);
    SurfaceControl::mouseMoveEvent(e);
}

void PictureSurface::wheelEvent(QWheelEvent* e)
{
    wheelDelta_ += e->angleDelta().y();
    const int notches = wheelDelta_ / kNotch;
    if (notches == 0)
        return;
    wheelDelta_ -= notches * kNotch;
    const QPoint pt = DevicePoint(e->position());
    emit WheelNotches(pt.x(), pt.y(), notches, *e);
}

void PictureSurface::focusInEvent(QFocusEvent* e)
{
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
        || e->reason() == Qt::ShortcutFocusReason)
        focusByKeys_ = true;
    if (focusByKeys_)
        update();
    SurfaceControl::focusInEvent(e);
}

void PictureSurface::focusOutEvent(QFocusEvent* e)
{
    // Another window taking the focus keeps the mark for when it comes back.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        focusByKeys_ = false;
        keyboardPointer_.reset();
    }
    update();
    SurfaceControl::focusOutEvent(e);
}

void PictureSurface::paintEvent(QPaintEvent* e)
{
    SurfaceControl::paintEvent(e);
    if (!FocusMarked() && !keyboardPointer_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (FocusMarked()) {
        // Black outside, white inside: one of the two stands out from any colour of a picture
        // by at least 4.5:1.
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 0));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    if (keyboardPointer_) {
        const qreal ratio = devicePixelRatioF();
        const QPointF c = (QPointF(*keyboardPointer_) + QPointF(0.5, 0.5)) / ratio;
        // A cross with a gap where the pixel is, white on a black outline.
        for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 3.0}, std::pair{QColor(Qt::white), 1.0}}) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(c.x() - 9, c.y()), QPointF(c.x() - 3, c.y()));
            p.drawLine(QPointF(c.x() + 3, c.y()), QPointF(c.x() + 9, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() - 3));
            p.drawLine(QPointF(c.x(), c.y() + 3), QPointF(c.x(), c.y() + 9));
        }
    }
}

#include "moc_PictureSurface.cpp"
