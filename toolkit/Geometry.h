#pragma once

class QMargins;
class QWidget;

// Control geometry as the window's layout thinks of it: left and top measured from the top
// left of the parent's client area, width and height the control's outer size (a top-level
// window's includes its frame once the frame is known). Every setter takes effect at once,
// so a later read sees the value as it now stands, even before the window is shown.
int Left(const QWidget* w);
int Top(const QWidget* w);
int Width(const QWidget* w);
int Height(const QWidget* w);
int ClientWidth(const QWidget* w);
int ClientHeight(const QWidget* w);

// Sizes below zero are raised to 0: a widget cannot have a negative size.
void SetLeft(QWidget* w, int v);
void SetTop(QWidget* w, int v);
void SetWidth(QWidget* w, int v);
void SetHeight(QWidget* w, int v);

// The frame (left, top, right, bottom) that the window manager puts around this top-level
// window, as learned before or after the window is shown; the window's Width and Height
// count it from then on.
void SetFrameExtents(QWidget* window, const QMargins& frame);

// A container that places some of its children itself (docked or filling ones). Qt only
// tells a hidden widget of a new size when it is first shown, so the setters above call
// AlignChildren at once instead of waiting for a resize event.
class ChildAligner {
public:
    virtual ~ChildAligner() = default;
    virtual void AlignChildren() = 0;
};
