#include "StatusLine.h"

#include <QPainter>

StatusLine::StatusLine(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
}

void StatusLine::SetSimpleText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void StatusLine::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.drawText(contentsRect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

#include "moc_StatusLine.cpp"
