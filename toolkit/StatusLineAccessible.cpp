/*
 * Answers a screen reader's text queries from what the status line shows at that moment, and
 * leaves the rest to Qt's widget default.
 */
#include "toolkit/StatusLineAccessible.h"

#include "toolkit/StatusLine.h"

StatusLineAccessible::StatusLineAccessible(StatusLine* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

QString StatusLineAccessible::text(QAccessible::Text t) const
{
    const QString shown = static_cast<const StatusLine*>(widget())->SimpleText();
    if (t == QAccessible::Value || (t == QAccessible::Name && !shown.isEmpty()))
        return shown;
    return QAccessibleWidget::text(t);
}
