#include "toolkit/Gauge.h"

#include <algorithm>

#include <QAccessible>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include "toolkit/AccessibleFactory.h"
#include "toolkit/FrameGate.h"

Gauge::Gauge(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleFactory();
    // Every pixel is painted below, so nothing under the gauge is painted before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Gauge::~Gauge() = default;

void Gauge::SetMaxValue(int v)
{
    max_ = std::max(0, v);
    progress_ = std::min(progress_, max_);
    Present();
}

void Gauge::SetProgress(int v)
{
    const int held = std::clamp(v, 0, max_);
    // An empty bar is where a render starts (the handlers set it so first).
    if (held == 0)
        pacer_.Began(FramePacer::Clock::now());
    if (held == progress_)
        return;
    progress_ = held;
    Present();
}

void Gauge::Present()
{
    if (PercentDone() != spokenPercent_ && QAccessible::isActive()) {
        spokenPercent_ = PercentDone();
        QAccessibleValueChangeEvent event(this, progress_);
        QAccessible::updateAccessibility(&event);
    }
    if (PercentDone() == shownPercent_)
        return;
    // The latest state reaches the screen in any case, at the latest when the loop runs again.
    update();
    if (!isVisible() || !pacer_.Due(FramePacer::Clock::now()) || (gate_ && !gate_->Ready(*window())))
        return;
    emit FrameDue();
    // One synchronous paint of everything marked in the window, and one flush of it.
    repaint();
}

int Gauge::PercentDone() const
{
    return max_ == 0 ? 0 : static_cast<int>(static_cast<long long>(progress_) * 100 / max_);
}

void Gauge::paintEvent(QPaintEvent*)
{
    shownPercent_ = PercentDone();
    pacer_.Shown(FramePacer::Clock::now());
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), Qt::black);
    p.fillRect(inner, Qt::white);
    const int filled = max_ == 0 ? 0 : static_cast<int>(static_cast<long long>(inner.width()) * progress_ / max_);
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    const QColor navy(0, 0, 128);
    p.fillRect(bar, navy);

    // The percentage reads white over the bar and navy over the ground, centred in the inner
    // rectangle and cut at its edges.
    const QTextLine line = Label(QString::number(PercentDone()) + QLatin1Char('%'), p.font()).lineAt(0);
    const QPointF at(inner.x() + (inner.width() - line.horizontalAdvance()) / 2,
                     inner.y() + (inner.height() - line.height()) / 2);
    p.setClipRect(inner);
    p.setPen(navy);
    line.draw(&p, at);
    p.setClipRect(bar);
    p.setPen(Qt::white);
    line.draw(&p, at);
}

const QTextLayout& Gauge::Label(const QString& text, const QFont& font)
{
    if (label_ && label_->text() == text && label_->font() == font)
        return *label_;
    // One line as wide as it needs, as a centred drawText lays it out.
    constexpr int kUnboundedWidth = 0x01000000;
    label_ = std::make_unique<QTextLayout>(text, font);
    QTextOption option(Qt::AlignCenter);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    label_->setTextOption(option);
    label_->setCacheEnabled(true);
    label_->beginLayout();
    QTextLine line = label_->createLine();
    line.setLineWidth(kUnboundedWidth);
    line.setPosition(QPointF(0, 0));
    label_->endLayout();
    return *label_;
}

#include "moc_Gauge.cpp"
