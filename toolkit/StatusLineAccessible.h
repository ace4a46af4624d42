#pragma once

#include <QAccessibleWidget>

class StatusLine;

// What a screen reader is told of the status line: a status bar called by what it shows, and
// by its own name while it shows nothing.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(StatusLine* line);

    QString text(QAccessible::Text t) const override;
};
