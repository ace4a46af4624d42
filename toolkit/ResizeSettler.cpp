#include "toolkit/ResizeSettler.h"

#include <QEvent>
#include <QWidget>

namespace {

// How long a size must stay before it counts as settled: longer than the steps of a drag,
// short enough that the window follows the user without a felt delay.
constexpr int kQuietMs = 200;

} // namespace

ResizeSettler::ResizeSettler(QWidget* window, std::function<void()> settled)
    : QObject(window), window_(window), settled_(std::move(settled))
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        if (window_->isVisible())
            settled_();
    });
    window_->installEventFilter(this);
}

bool ResizeSettler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize && window_->isVisible())
        quiet_.start();
    return QObject::eventFilter(watched, event);
}

#include "moc_ResizeSettler.cpp"
