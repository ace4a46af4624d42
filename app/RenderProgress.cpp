#include "app/RenderProgress.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include <QRectF>

#include "display/restore/ExitSignals.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/Gauge.h"
#include "toolkit/PictureSurface.h"

RenderProgress::RenderProgress(Gauge& gauge, FrameGate* gate) : gauge_(gauge)
{
    gauge_.SetFrameGate(gate);
}

void RenderProgress::Begin(PictureSurface* picture, int columns, int width)
{
    picture_ = picture;
    // The signals in force now serve this render; one made later serves none before the next.
    exitSignals_ = ExitSignals::Current();
    finished_.assign(static_cast<std::size_t>(std::max(0, columns)), 0);
    width_ = width;
    settled_ = 0;
    shown_ = 0;
    picture_->SetFinishedColumns(0);
}

void RenderProgress::Finished(int x)
{
    // An exit signal that came during the render is served here, between two columns: the
    // display comes back and the program ends without waiting for the rest of the picture.
    if (exitSignals_)
        exitSignals_->ServePending();
    if (Application::Ending())
        throw HandlerInterrupted{};

    finished_[static_cast<std::size_t>(x)] = 1;
    const int columns = static_cast<int>(finished_.size());
    while (settled_ < columns && finished_[static_cast<std::size_t>(settled_)])
        ++settled_;
    picture_->SetFinishedColumns(std::min(settled_, width_));
    gauge_.AddProgress(1);
}

void RenderProgress::MarkFrame()
{
    const int upTo = std::min(settled_, width_);
    if (!picture_ || upTo <= shown_)
        return;
    const qreal ratio = picture_->Surface().devicePixelRatio();
    const QRectF columns(shown_ / ratio, 0, (upTo - shown_) / ratio, picture_->height());
    picture_->update(columns.toAlignedRect());
    shown_ = upTo;
}

void RenderProgress::End()
{
    if (picture_) {
        picture_->SetFinishedColumns(std::nullopt);
        picture_->update();
    }
    picture_ = nullptr;
    exitSignals_ = nullptr;
}
