#pragma once

#include <QAccessibleWidget>

class Gauge;

// What a screen reader is told of the gauge: a progress bar, its progress against its maximum,
// and the percentage it shows as text.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(Gauge* gauge);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    // The gauge follows the render only.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    const Gauge* gauge() const;
};
