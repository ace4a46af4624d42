#pragma once

#include <optional>

#include <QPoint>
#include <QWheelEvent>

#include "toolkit/SurfaceControl.h"

// A picture control: its drawing surface starts black, keeps a pen, and draws lines.
//
// It also takes the keyboard focus (Tab, or a click) and then lets a keyboard pointer stand
// in for the mouse. The focus mark and the keyboard pointer are drawn over the surface on the
// screen only: the surface, what Bitmap24 saves and what Pixel reads never hold them.
class PictureSurface : public SurfaceControl {
    Q_OBJECT

public:
    explicit PictureSurface(QWidget* parent = nullptr);

    // The pen colour lasts between calls.
    void SetPenColor(kestrane::Color color) { pen_ = color; }
    kestrane::Color PenColor() const { return pen_; }
    void MoveTo(int x, int y) { pos_ = QPoint(x, y); }
    // A one-pixel line from the current position up to, not including, (x, y), which
    // becomes the current position.
    void LineTo(int x, int y);

    // The surface as a 24-bit bitmap of exactly the control's size in device pixels.
    QImage Bitmap24() const;

    // The keyboard pointer, a device pixel of the surface, shown as a cross; none hides it.
    void ShowKeyboardPointer(std::optional<QPoint> at);
    std::optional<QPoint> KeyboardPointer() const { return keyboardPointer_; }
    // The focus mark shows while the picture has the focus and the user works it with keys
    // (it came by Tab, or a key was used on it), as browsers mark keyboard focus; a click
    // gives the focus without the mark, so the mouse alone changes nothing on the screen.
    void MarkKeyboardFocus();
    bool FocusMarked() const { return hasFocus() && focusByKeys_; }
    // Where the mouse last was over the picture, in device pixels; none before it came.
    std::optional<QPoint> LastMouse() const { return lastMouse_; }

signals:
    void MouseDown(int x, int y);
    // Whole notches of the wheel over (x, y): positive away from the user. Finer wheels and
    // touchpads add up to a notch first. `event` is the wheel event that completed it.
    void WheelNotches(int x, int y, int notches, const QWheelEvent& event);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    kestrane::Color pen_ = kestrane::kBlack;
    QPoint pos_;
    std::optional<QPoint> keyboardPointer_;
    std::optional<QPoint> lastMouse_;
    bool focusByKeys_ = false;
    int wheelDelta_ = 0;
};
