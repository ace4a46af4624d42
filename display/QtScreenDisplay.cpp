/*
 * Answers from Qt's primary screen at each call, with an empty size or rectangle when there is
 * none; mode switches are refused, so a restore has nothing to undo.
 */
#include "QtScreenDisplay.h"

#include <QGuiApplication>
#include <QScreen>

QSize QtScreenDisplay::ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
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
