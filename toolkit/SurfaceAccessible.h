#pragma once

#include <QAccessibleWidget>

class SurfaceControl;

// What a screen reader is told of a picture or the sketch box: an image, with the control's
// name and description.
class SurfaceAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit SurfaceAccessible(SurfaceControl* surface);

    void* interface_cast(QAccessible::InterfaceType type) override;
    // What is drawn over the picture (the orbit) is part of the image, not a control of its own;
    // its words reach the reader through the status line.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;
};
