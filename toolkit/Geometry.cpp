#include "toolkit/Geometry.h"

#include <algorithm>

#include <QMargins>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace {

QPoint ClientOrigin(const QWidget* parent)
{
    return parent ? parent->contentsRect().topLeft() : QPoint(0, 0);
}

const char* const kFrameProperty = "frameExtents";

// The frame the window manager said it puts around a top-level window, when it said there is
// one. Without one, Qt's own idea of the window's frame and position stands, as on an X
// server without a window manager.
bool KnownFrame(const QWidget* w, QMargins& frame)
{
    const QVariant known = w->isWindow() ? w->property(kFrameProperty) : QVariant();
    if (!known.isValid())
        return false;
    // Kept as a rectangle whose corners are (left, top) and (right, bottom).
    const QRect m = known.toRect();
    frame = QMargins(m.left(), m.top(), m.right(), m.bottom());
    return !frame.isNull();
}

// What the frame adds to a top-level window's size: what the window manager said it would
// be, or else what Qt has seen of it, which is nothing before the window is first shown.
QSize FrameExtra(const QWidget* w)
{
    if (!w->isWindow())
        return {0, 0};
    QMargins frame;
    if (KnownFrame(w, frame))
        return {frame.left() + frame.right(), frame.top() + frame.bottom()};
    return w->frameGeometry().size() - w->size();
}

void Aligned(QWidget* w)
{
    if (auto* a = dynamic_cast<ChildAligner*>(w))
        a->AlignChildren();
}

}  // namespace

// A window whose frame is known is placed by its client area, which the window manager then
// frames: Qt's own frame-inclusive position means nothing until Qt has seen the frame.
int Left(const QWidget* w)
{
    QMargins frame;
    if (KnownFrame(w, frame))
        return w->geometry().x() - frame.left();
    return w->isWindow() ? w->frameGeometry().x() : w->x() - ClientOrigin(w->parentWidget()).x();
}

int Top(const QWidget* w)
{
    QMargins frame;
    if (KnownFrame(w, frame))
        return w->geometry().y() - frame.top();
    return w->isWindow() ? w->frameGeometry().y() : w->y() - ClientOrigin(w->parentWidget()).y();
}

int Width(const QWidget* w) { return w->width() + FrameExtra(w).width(); }
int Height(const QWidget* w) { return w->height() + FrameExtra(w).height(); }

int ClientWidth(const QWidget* w) { return w->contentsRect().width(); }
int ClientHeight(const QWidget* w) { return w->contentsRect().height(); }

void SetLeft(QWidget* w, int v)
{
    QMargins frame;
    if (KnownFrame(w, frame))
        w->setGeometry(QRect(QPoint(v + frame.left(), w->geometry().y()), w->size()));
    else if (w->isWindow())
        w->move(v, w->frameGeometry().y());
    else
        w->move(v + ClientOrigin(w->parentWidget()).x(), w->y());
}

void SetTop(QWidget* w, int v)
{
    QMargins frame;
    if (KnownFrame(w, frame))
        w->setGeometry(QRect(QPoint(w->geometry().x(), v + frame.top()), w->size()));
    else if (w->isWindow())
        w->move(w->frameGeometry().x(), v);
    else
        w->move(w->x(), v + ClientOrigin(w->parentWidget()).y());
}

void SetWidth(QWidget* w, int v)
{
    w->resize(std::max(0, v - FrameExtra(w).width()), w->height());
    Aligned(w);
}

void SetHeight(QWidget* w, int v)
{
    w->resize(w->width(), std::max(0, v - FrameExtra(w).height()));
    Aligned(w);
}

void SetFrameExtents(QWidget* window, const QMargins& frame)
{
    window->setProperty(kFrameProperty, QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), frame.bottom())));
}
