#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QMargins>
#include <QRect>

class QWidget;

// The moment a window manager has put its frame around a window, which it may tell only then:
// the first ConfigureNotify after it reparents the window into its frame. What is done then
// is the caller's; `framed` is called once, with the frame, while the window is shown.
class LateFrame : public QObject, public QAbstractNativeEventFilter {
public:
    LateFrame(QWidget* window, std::function<void(const QMargins& frame)> framed);
    ~LateFrame() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // A window manager that does not say what frame it will put around a window before the
    // window is shown (one without _NET_REQUEST_FRAME_EXTENTS) lets the layout size the client
    // area as if there were none; the frame then pushes the window's right and bottom edges out
    // of its room. Once the frame is known this places the window again in `room` with the
    // frame counted, if the framed window no longer fits there. The resize that follows lays
    // the window out again as any other resize does; nothing else is learnt.
    static void FitInRoom(QWidget* window, const QMargins& frame, const QRect& room);

private:
    void FrameKnown();

    QWidget* window_;
    std::function<void(const QMargins& frame)> framed_;
    bool reparented_ = false;
    bool done_ = false;
};
