#include "toolkit/StatusLine.h"

#include <QAccessible>
#include <QPainter>

#include "toolkit/AccessibleFactory.h"

StatusLine::StatusLine(QWidget* parent) : QFrame(parent)
{
    InstallAccessibleFactory();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
}

void StatusLine::SetSimpleText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
    // A screen reader knows the line by the text it shows.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void StatusLine::HideForRender()
{
    if (isHidden() || hidePending_)
        return;
    hidePending_ = true;
    // Should the event loop run before the render ends (a message box, say), the line is hidden
    // before the loop paints anything; after ShowAfterRender this does nothing.
    QMetaObject::invokeMethod(this, &StatusLine::FrameComing, Qt::QueuedConnection);
}

void StatusLine::ShowAfterRender()
{
    hidePending_ = false;
    if (isHidden())
        show();
}

void StatusLine::FrameComing()
{
    if (!hidePending_)
        return;
    hidePending_ = false;
    hide();
}

void StatusLine::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.drawText(contentsRect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

#include "moc_StatusLine.cpp"
