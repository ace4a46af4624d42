/*
 * Describes a PageTab to assistive tools, reading caption and checked state from the live button
 * on each query, so nothing here can go stale.
 */
#include "toolkit/PageTabAccessible.h"

#include "toolkit/PageTab.h"

PageTabAccessible::PageTabAccessible(PageTab* tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

PageTab* PageTabAccessible::tab() const { return static_cast<PageTab*>(widget()); }

QString PageTabAccessible::text(QAccessible::Text t) const
{
    // An accessible name set on the widget takes precedence over the caption.
    if (t == QAccessible::Name && tab()->accessibleName().isEmpty())
        return tab()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::State PageTabAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = tab()->isChecked();
    return s;
}

QStringList PageTabAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PageTabAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        tab()->click();
    else
        QAccessibleWidget::doAction(actionName);
}
