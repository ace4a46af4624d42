#pragma once

#include <vector>

#include <QFrame>
#include <QWidget>

#include "toolkit/Geometry.h"
#include "toolkit/PageTab.h"

// A page of a page control. Children can be docked to its bottom edge or fill it; both
// follow the page's size at once.
class TabSheet : public QFrame, public ChildAligner {
    Q_OBJECT

public:
    enum class Dock { Bottom, Fill };

    explicit TabSheet(QWidget* parent = nullptr);

    void SetInnerBorder(bool on);
    void DockChild(QWidget* child, Dock dock);
    void AlignChildren() override;

signals:
    void MouseMove(int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::vector<std::pair<QWidget*, Dock>> docked_;
};

// Pages with their tabs drawn as a row of flat buttons. The client area is the part below
// the tab row; every page fills it. Ctrl+Tab and Ctrl+PgDown go to the next page, Ctrl+Shift+Tab
// and Ctrl+PgUp to the one before, round the row, from anywhere inside the control.
class PageControl : public QWidget, public ChildAligner {
    Q_OBJECT

public:
    explicit PageControl(QWidget* parent = nullptr);

    void AddPage(TabSheet* page, const QString& caption);
    int ActivePageIndex() const { return active_; }
    void SetActivePageIndex(int index);
    PageTab* TabButton(int index) const { return tabs_.at(index); }
    void AlignChildren() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Goes `step` pages on, round the row, and puts the focus on that page's tab, so that
    // what the keys did is seen and a screen reader says which page is up.
    void StepPage(int step);

    std::vector<TabSheet*> pages_;
    std::vector<PageTab*> tabs_;
    int active_ = -1;
};
