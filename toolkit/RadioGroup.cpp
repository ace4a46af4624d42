#include "toolkit/RadioGroup.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <qdrawutil.h>

namespace {
// The caption's left edge, as the classic group box has it.
constexpr int kCaptionLeft = 8;
}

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
    if (testAttribute(Qt::WA_SetStyle))
        b->setStyle(style());
    const int i = static_cast<int>(buttons_.size());
    buttons_.push_back(b);
    // A click on the item already selected changes nothing and raises nothing.
    connect(b, &QRadioButton::clicked, this, [this, b, i] {
        // The new state is marked for the next frame before Click runs.
        if (!b->updatesEnabled())
            b->setUpdatesEnabled(true);
        SetItemIndex(i);
    });
    b->installEventFilter(this);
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

bool RadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's button paints itself and flushes the window as the release clicks it. With its
    // updates off for the release that paint is left out; they come back, which marks the
    // button for the next frame, before Click runs (above), or after a release that clicked
    // nothing.
    auto* button = qobject_cast<QRadioButton*>(watched);
    const bool release = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease;
    if (!release || !button || !button->updatesEnabled() || releasing_)
        return QGroupBox::eventFilter(watched, event);
    const QPointer<QRadioButton> guard(button);
    button->setUpdatesEnabled(false);
    releasing_ = true;
    // Delivered here, to the button's own handler, with its updates off; whether the event
    // goes on to the group is left to whether the button accepted it, as Qt decides.
    static_cast<QObject*>(button)->event(event);
    releasing_ = false;
    if (guard && !guard->updatesEnabled())
        guard->setUpdatesEnabled(true);
    return true;
}

void RadioGroup::changeEvent(QEvent* e)
{
    QGroupBox::changeEvent(e);
    if (e->type() == QEvent::StyleChange)
        for (auto* b : buttons_)
            b->setStyle(testAttribute(Qt::WA_SetStyle) ? style() : nullptr);
}

void RadioGroup::resizeEvent(QResizeEvent* e)
{
    QGroupBox::resizeEvent(e);
    ArrangeButtons();
}

QRect RadioGroup::CaptionRect() const
{
    const int height = fontMetrics().height();
    if (title().isEmpty())
        return {kCaptionLeft, 0, 0, height};
    const int width = std::min(fontMetrics().horizontalAdvance(title()) + 2, this->width() - 2 * kCaptionLeft);
    return {kCaptionLeft, 0, std::max(0, width), height};
}

QRect RadioGroup::ItemArea() const
{
    const int top = fontMetrics().height();
    return {0, top, width(), std::max(0, height() - top - 4)};
}

int RadioGroup::HeightFor(int itemsHeight) const
{
    return fontMetrics().height() + 4 + itemsHeight;
}

void RadioGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int line = fontMetrics().height() / 2;
    qDrawShadeRect(&painter, QRect(0, line, width(), height() - line), palette(), true, 1, 0);
    if (title().isEmpty())
        return;
    const QRect caption = CaptionRect();
    painter.fillRect(caption, palette().window());
    style()->drawItemText(&painter, caption.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                          isEnabled(), title(), QPalette::WindowText);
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
