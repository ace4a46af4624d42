/*
 * Presents a gauge to assistive tools as a progress bar, reading its state afresh at each call.
 */
#include "toolkit/GaugeAccessible.h"

#include "toolkit/Gauge.h"

GaugeAccessible::GaugeAccessible(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

const Gauge* GaugeAccessible::gauge() const { return static_cast<const Gauge*>(widget()); }

QString GaugeAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QString::number(gauge()->PercentDone()) + QLatin1Char('%');
    return QAccessibleWidget::text(t);
}

void* GaugeAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void*, since the value interface is a separate
    // base.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The raw progress: 50 of 200 is 50 here but "25%" in text().
QVariant GaugeAccessible::currentValue() const { return gauge()->Progress(); }
QVariant GaugeAccessible::maximumValue() const { return gauge()->MaxValue(); }
QVariant GaugeAccessible::minimumValue() const { return 0; }
QVariant GaugeAccessible::minimumStepSize() const { return 1; }
