/*
 * A checkable tool button that clicking can only check, never uncheck. Mouse and keys both go
 * through Qt's click handling, whose clicked signal PageControl uses to switch pages.
 */
#include "toolkit/PageTab.h"

#include <QAccessible>
#include <QKeyEvent>

#include "toolkit/AccessibleFactory.h"

PageTab::PageTab(const QString& caption, QWidget* parent) : QToolButton(parent)
{
    // Before the caption, whose setting already asks what the tab is.
    InstallAccessibleFactory();
    setText(caption);
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void PageTab::checkStateSet()
{
    QToolButton::checkStateSet();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The flag says which state changed, not its new value; PageTabAccessible::state()
        // supplies that.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void PageTab::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QToolButton::keyPressEvent(e);
}

void PageTab::nextCheckState()
{
    // Unchecking is left to PageControl::SetActivePageIndex.
    if (!isChecked())
        setChecked(true);
}

#include "moc_PageTab.cpp"
