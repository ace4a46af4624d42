#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QMargins>
#include <QRect>

class QWidget;

// A window manager that does not say what frame it will put around a window before the window
// is shown (one without _NET_REQUEST_FRAME_EXTENTS) lets the layout size the client area as if
// there were none; the frame then pushes the window's right and bottom edges out of its room.
// This watches for the moment the frame becomes known, the first ConfigureNotify after the
// window manager reparents the window into its frame, and then, if the framed window no longer
// fits its room, places it again in that room with the frame counted. The resize that follows
// lays the window out again as any other resize does; nothing else is learnt.
class LateFrame : public QObject, public QAbstractNativeEventFilter {
public:
    // room: where the window with this frame belongs, asked at that moment.
    LateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room);
    ~LateFrame() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void FrameKnown();

    QWidget* window_;
    std::function<QRect(const QMargins& frame)> room_;
    bool reparented_ = false;
    bool done_ = false;
};
