/*
 * Answers size questions from Qt's primary screen at each call and refuses every mode change,
 * which leaves RestoreMode() nothing to undo.
 */
#include "display/service/QtScreenDisplay.h"

#include <utility>

#include <QGuiApplication>
#include <QScreen>

#include "display/managers/LateFrame.h"
#include "toolkit/FrameGate.h"

QtScreenDisplay::QtScreenDisplay(Session session) : session_(session) {}

QtScreenDisplay::QtScreenDisplay(Session session, std::unique_ptr<FrameGate> frames)
    : session_(session), frames_(std::move(frames))
{
}

// Defined here because deleting frames_ needs the complete FrameGate, which the header only
// declares.
QtScreenDisplay::~QtScreenDisplay() = default;

QSize QtScreenDisplay::ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the size is 0 by 0, and WorkArea() likewise gives a null rectangle.
    return screen ? screen->geometry().size() : QSize(0, 0);
}

bool QtScreenDisplay::TestMode(int, int) { return false; }

int QtScreenDisplay::SetMode(int, int) { return -1; }

int QtScreenDisplay::RestoreMode() { return 0; }

QRect QtScreenDisplay::WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void QtScreenDisplay::WatchLateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room)
{
    if (session_ == Session::X)
        new LateFrame(window, std::move(room));
}
