/*
 * Lays out a row of tab buttons above a stack of pages and shows one page at a time. Tab clicks
 * and the keyboard shortcuts both end in SetActivePageIndex, which alone changes the active index,
 * page visibility and tab checks. pages_ and tabs_ run in parallel, so one index serves both.
 * Layout flows downwards: the control sizes its pages, and each page places its docked children.
 */
#include "toolkit/PageControl.h"

#include <initializer_list>

#include <QKeySequence>
#include <QList>
#include <QMouseEvent>
#include <QShortcut>

#include "toolkit/AccessibleFactory.h"
#include "toolkit/PageTab.h"

namespace {
constexpr int kTabRowHeight = 24;
}

TabSheet::TabSheet(QWidget* parent) : QFrame(parent)
{
    InstallAccessibleFactory();
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
}

void TabSheet::SetInnerBorder(bool on)
{
    setFrameStyle(on ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    setLineWidth(1);
}

void TabSheet::DockChild(QWidget* child, Dock dock)
{
    docked_.emplace_back(child, dock);
    AlignChildren();
}

void TabSheet::AlignChildren()
{
    const QRect cr = contentsRect();
    for (auto& [child, dock] : docked_) {
        if (dock == Dock::Fill)
            child->setGeometry(cr);
        else
            child->setGeometry(cr.left(), cr.bottom() + 1 - child->height(), cr.width(), child->height());
    }
}

void TabSheet::mouseMoveEvent(QMouseEvent* e)
{
    // Coordinates count from inside the border: with a one-pixel frame, (10, 5) is sent as (9, 4).
    const QPoint pt = e->position().toPoint() - contentsRect().topLeft();
    emit MouseMove(pt.x(), pt.y());
}

void TabSheet::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    AlignChildren();
}

PageControl::PageControl(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleFactory();
    // The top margin keeps the tab row out of contentsRect(), which AlignChildren gives to the
    // pages.
    setContentsMargins(0, kTabRowHeight, 0, 0);
    const auto keys = [this](std::initializer_list<QKeyCombination> combinations, int step) {
        auto* shortcut = new QShortcut(this);
        QList<QKeySequence> sequences;
        for (QKeyCombination k : combinations)
            sequences << QKeySequence(k);
        shortcut->setKeys(sequences);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] { StepPage(step); });
    };
    keys({Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown}, 1);
    // With Shift held, the window system reports Tab as Backtab.
    keys({Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageUp}, -1);
}

void PageControl::AddPage(TabSheet* page, const QString& caption)
{
    auto* tab = new PageTab(caption, this);
    const int index = static_cast<int>(tabs_.size());
    connect(tab, &PageTab::clicked, this, [this, index] { SetActivePageIndex(index); });
    tabs_.push_back(tab);
    page->setParent(this);
    pages_.push_back(page);
    // The first page activates itself, which works only because page and tab are already in their
    // vectors.
    if (active_ < 0)
        SetActivePageIndex(0);
    else
        page->hide();
    AlignChildren();
}

void PageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    active_ = index;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        pages_[i]->setVisible(i == index);
        tabs_[i]->setChecked(i == index);
    }
}

void PageControl::StepPage(int step)
{
    const int count = static_cast<int>(pages_.size());
    if (count == 0)
        return;
    // Adding count keeps the remainder from going negative: from page 0 of 3, step -1 gives (-1 +
    // 3) % 3 = 2.
    const int index = ((active_ + step) % count + count) % count;
    SetActivePageIndex(index);
    tabs_[index]->setFocus(Qt::ShortcutFocusReason);
}

void PageControl::AlignChildren()
{
    int x = 2;
    for (auto* tab : tabs_) {
        const int w = tab->sizeHint().width() + 8;
        tab->setGeometry(x, 1, w, kTabRowHeight - 2);
        x += w + 2;
    }
    for (auto* page : pages_) {
        page->setGeometry(contentsRect());
        // Qt holds back a hidden widget's resize event until it is shown, so pages are aligned
        // directly here.
        page->AlignChildren();
    }
}

void PageControl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AlignChildren();
}

#include "moc_PageControl.cpp"
