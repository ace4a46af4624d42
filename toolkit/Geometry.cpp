#include "Geometry.h"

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

// What the frame adds to a top-level window's size: what the window manager said it would
// be, or else what Qt has seen of it, which is nothing before the window is first shown.
QSize FrameExtra(const QWidget* w)
{
    if (!w->isWindow())
        return {0, 0};
    const QVariant known = w->property(kFrameProperty);
    if (known.isValid()) {
        // Kept as a rectangle whose corners are (left, top) and (right, bottom).
        const QRect m = known.toRect();
        return {m.left() + m.right(), m.top() + m.bottom()};
    }
    return w->frameGeometry().size() - w->size();
}

void Aligned(QWidget* w)
{
    if (auto* a = dynamic_cast<ChildAligner*>(w))
        a->AlignChildren();
}

}  // namespace

int Left(const QWidget* w)
{
    return w->isWindow() ? w->frameGeometry().x() : w->x() - ClientOrigin(w->parentWidget()).x();
}

int Top(const QWidget* w)
{
    return w->isWindow() ? w->frameGeometry().y() : w->y() - ClientOrigin(w->parentWidget()).y();
}

int Width(const QWidget* w) { return w->width() + FrameExtra(w).width(); }
int Height(const QWidget* w) { return w->height() + FrameExtra(w).height(); }

int ClientWidth(const QWidget* w) { return w->contentsRect().width(); }
int ClientHeight(const QWidget* w) { return w->contentsRect().height(); }

void SetLeft(QWidget* w, int v)
{
    if (w->isWindow())
        w->move(v, w->frameGeometry().y());
    else
        w->move(v + ClientOrigin(w->parentWidget()).x(), w->y());
}

void SetTop(QWidget* w, int v)
{
    if (w->isWindow())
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
