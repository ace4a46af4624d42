#pragma once

#include <QAccessibleWidget>
#include <QStringList>

class PageTab;

// What a screen reader is told of a page's tab: a page tab named by its caption, selected
// while its page is up, pressed to bring the page up.
class PageTabAccessible : public QAccessibleWidget {
public:
    explicit PageTabAccessible(PageTab* tab);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    PageTab* tab() const;
};
