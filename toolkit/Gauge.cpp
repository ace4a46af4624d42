#include "toolkit/Gauge.h"

#include <algorithm>

#include <QAccessible>
#include <QPainter>

#include "toolkit/AccessibleFactory.h"
#include "toolkit/FrameGate.h"

Gauge::Gauge(QWidget* parent) : QWidget(parent) { InstallAccessibleFactory(); }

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

    // The percentage reads white over the bar and navy over the ground.
    const QString text = QString::number(PercentDone()) + QLatin1Char('%');
    p.setPen(navy);
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
}

#include "moc_Gauge.cpp"
