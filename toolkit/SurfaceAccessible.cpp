/*
 * Presents the control to assistive tools as a graphic, answering image queries from the widget's
 * own accessible text and geometry.
 */
#include "toolkit/SurfaceAccessible.h"

#include "toolkit/SurfaceControl.h"

SurfaceAccessible::SurfaceAccessible(SurfaceControl* surface) : QAccessibleWidget(surface, QAccessible::Graphic) {}

void* SurfaceAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets a bare void pointer, so it must already point at the image base.
    if (type == QAccessible::ImageInterface)
        return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString SurfaceAccessible::imageDescription() const { return text(QAccessible::Description); }
QSize SurfaceAccessible::imageSize() const { return widget()->size(); }
QPoint SurfaceAccessible::imagePosition() const { return rect().topLeft(); }
