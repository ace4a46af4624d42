#pragma once

#include <QElapsedTimer>
#include <QObject>

class QInputEvent;

// Tells input that came while a render held the window's thread from input that came after.
// Input events carry the display server's time; the clock keeps the time of the last one seen
// and how long ago that was, and so knows the server's time when a render ends. A wheel notch
// stamped before then was turned during the render and is dropped, as the user saw nothing
// of it happen.
class InputClock : public QObject {
public:
    // Watches the input of the whole application.
    explicit InputClock(QObject* parent);

    // A render has just ended.
    void RenderEnded();
    // The event was made before the last render ended.
    bool DuringRender(const QInputEvent& e) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint64 lastStamp_ = 0;
    QElapsedTimer sinceLast_;
    quint64 renderEnd_ = 0;
};
