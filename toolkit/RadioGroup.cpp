#include "RadioGroup.h"

#include <algorithm>

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {}

void RadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= static_cast<int>(buttons_.size()))
        index = -1;
    if (index == index_)
        return;
    index_ = index;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(i == index_);
        buttons_[i]->setAutoExclusive(true);
    }
    emit Click();
}

QStringList RadioGroup::Items() const
{
    QStringList items;
    for (auto* b : buttons_)
        items << b->text();
    return items;
}

void RadioGroup::ClearItems()
{
    for (auto* b : buttons_)
        delete b;
    buttons_.clear();
    index_ = -1;
}

void RadioGroup::AddItem(const QString& text)
{
    auto* b = new QRadioButton(text, this);
    const int i = static_cast<int>(buttons_.size());
    buttons_.push_back(b);
    // A click on the item already selected changes nothing and raises nothing.
    connect(b, &QRadioButton::clicked, this, [this, i] { SetItemIndex(i); });
    b->show();
    ArrangeButtons();
}

void RadioGroup::SetItems(const QStringList& items)
{
    ClearItems();
    for (const auto& t : items)
        AddItem(t);
}

QRadioButton* RadioGroup::Button(int index) const
{
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
}

void RadioGroup::resizeEvent(QResizeEvent* e)
{
    QGroupBox::resizeEvent(e);
    ArrangeButtons();
}

QRect RadioGroup::ItemArea() const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    QRect area = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    // Fusion draws the frame's top line under a caption row as high as the taller of the
    // caption's text and a radio indicator, but starts the contents under the text alone: in
    // a small font the first item would sit on the line.
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this);
    area.setTop(area.top() + std::max(0, indicator - fontMetrics().height()));
    return area;
}

int RadioGroup::HeightFor(int itemsHeight) const
{
    // The frame and the caption take the same height around the item area at any size.
    return height() - ItemArea().height() + itemsHeight;
}

// The items share the item area's height evenly, one column.
void RadioGroup::ArrangeButtons()
{
    if (buttons_.empty())
        return;
    const QRect area = ItemArea();
    const int top = area.top();
    const int avail = std::max(0, area.height());
    const int n = static_cast<int>(buttons_.size());
    const int rowH = std::max(1, avail / n);
    for (int i = 0; i < n; ++i) {
        const int h = std::min(rowH, buttons_[i]->sizeHint().height());
        buttons_[i]->setGeometry(8, top + i * rowH + (rowH - h) / 2, std::max(0, width() - 12), h);
    }
}

#include "moc_RadioGroup.cpp"
