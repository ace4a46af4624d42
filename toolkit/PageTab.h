#pragma once

#include <QToolButton>

// The flat button that chooses a page of a page control. The active page's tab stays down: a
// tab comes up only when another is chosen. Every tab takes the keyboard focus from the Tab key,
// and Space, Enter or Return chooses it.
class PageTab : public QToolButton {
    Q_OBJECT

public:
    PageTab(const QString& caption, QWidget* parent);

protected:
    // A screen reader hears of the tab that is selected now.
    void checkStateSet() override;
    void keyPressEvent(QKeyEvent* e) override;
    void nextCheckState() override;
};
