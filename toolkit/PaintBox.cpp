/*
 * Starts SurfaceControl with the application palette's window colour, read at construction.
 */
#include "toolkit/PaintBox.h"

#include <QGuiApplication>
#include <QPalette>

PaintBox::PaintBox(QWidget* parent)
    : SurfaceControl(parent, QGuiApplication::palette().color(QPalette::Window))
{
}

#include "moc_PaintBox.cpp"
