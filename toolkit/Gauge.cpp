#include "Gauge.h"

#include <algorithm>

#include <QPainter>

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::SetMaxValue(int v)
{
    max_ = std::max(0, v);
    SetProgress(progress_);
}

void Gauge::SetProgress(int v)
{
    const int held = std::clamp(v, 0, max_);
    if (held == progress_)
        return;
    progress_ = held;
    // Renders hold the event loop, so the gauge paints itself at once.
    repaint();
}

int Gauge::PercentDone() const
{
    return max_ == 0 ? 0 : static_cast<int>(static_cast<long long>(progress_) * 100 / max_);
}

void Gauge::paintEvent(QPaintEvent*)
{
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
