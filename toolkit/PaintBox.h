#pragma once

#include "toolkit/SurfaceControl.h"

// A box drawn on directly, such as the Julia sketch. A new size starts empty.
class PaintBox : public SurfaceControl {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    // Shows what was drawn into Surface() at once.
    void Changed() { repaint(); }
};
