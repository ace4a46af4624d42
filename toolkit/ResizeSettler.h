#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

class QWidget;

// Tells once when a shown window's size has settled after a change: the window manager
// constrained or maximised it, or the user dragged its edge. A drag brings many sizes; only
// the one that stays for a short while counts.
class ResizeSettler : public QObject {
    Q_OBJECT

public:
    ResizeSettler(QWidget* window, std::function<void()> settled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> settled_;
    QTimer quiet_;
};
