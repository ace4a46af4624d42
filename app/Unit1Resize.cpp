// Following the window's size when the window manager or the user changes it.
#include "app/Unit1.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include "app/Init.h"
#include "toolkit/Gauge.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/StatusLine.h"

void TForm1::FormResize()
{
    if (!created_)
        return;
    // The layout for the window's present place and size; run at a size the layout itself
    // made, it changes nothing, so following a resize cannot start another one.
    const QSize mandel = Image1->size();
    const QSize julia = Image2->size();
    const QSize sketch = PaintBox1->size();
    ArrangeFormInPlace();
    if (Image1->size() == mandel && Image2->size() == julia) {
        // A change of height alone moves only the strip under the pictures.
        if (PaintBox1->size() != sketch && sketchPoint_)
            DrawSketch(*sketchPoint_);
        return;
    }

    // Both pictures again at their new size, showing the same parts of the plane and the same
    // C, as after a change of resolution; the zoom state is left as it was.
    const bool applyZoom = state_.ApplyZoom;
    RenderBothAtNewSize();
    state_.ApplyZoom = applyZoom;
}

void TForm1::RenderBothAtNewSize()
{
    Gauge1->SetProgress(0);
    state_.ApplyZoom = false;
    StatusBar1->HideForRender();
    ManFill();
    JullFill();
    StatusBar1->ShowAfterRender();
    if (sketchPoint_)
        DrawSketch(*sketchPoint_);
}

namespace {

// Ends a wait once the window is on the screen.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow* window, QEventLoop& loop) : window_(window), loop_(loop) { window_->installEventFilter(this); }
    ~ExposeWatch() override { window_->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt marks the window exposed before it delivers the event.
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            loop_.quit();
        return false;
    }

private:
    QWindow* window_;
    QEventLoop& loop_;
};

// A compositor that has not answered by then leaves the window at the size laid out for the
// whole screen, and any size it gives later is followed as a resize.
constexpr int kCompositorAnswerMs = 1000;

} // namespace

// Without the compositor's panels known, a window laid out for the whole screen would reach
// under them. The window asks to be maximised and is shown before the pictures are drawn; once
// the compositor has given it a size and it is on the screen, the page is laid out for that
// size, so the first pictures are drawn once, at the size they keep.
void TForm1::TakeCompositorSize()
{
    showMaximized();
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    if (!handle->isExposed()) {
        QEventLoop loop;
        ExposeWatch watch(handle, loop);
        QTimer::singleShot(kCompositorAnswerMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    ArrangeFormInPlace();
}
