#pragma once

#include <QAccessibleWidget>

class SurfaceControl;

// What a screen reader is told of a picture or the sketch box: an image, with the control's
// name and description.
class SurfaceAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit SurfaceAccessible(SurfaceControl* surface);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;
};
