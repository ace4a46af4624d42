#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "app/RenderProgress.h"
#include "toolkit/Gauge.h"
#include "toolkit/PictureSurface.h"

namespace {

// How many columns from the left a paint of the picture shows now, over a white ground.
int ShownColumns(PictureSurface& picture)
{
    QImage target(picture.size(), QImage::Format_RGB32);
    target.fill(Qt::white);
    picture.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    int shown = 0;
    while (shown < target.width() && target.pixelColor(shown, 1) == QColor(Qt::red))
        ++shown;
    for (int x = shown; x < target.width(); ++x)
        EXPECT_EQ(target.pixelColor(x, 1), QColor(Qt::white)) << "column " << x << " shown out of turn";
    return shown;
}

}  // namespace

// Columns finish in any order; the picture shows the run of finished ones from the left edge
// and nothing of a column still being written, and all of it once the render is over. The
// last column lies beyond the picture, as the Mandelbrot picture's does.
TEST(RenderProgress, FramesShowOnlyTheRunOfFinishedColumnsFromTheLeft)
{
    QWidget window;
    auto* gauge = new Gauge(&window);
    auto* picture = new PictureSurface(&window);
    picture->resize(6, 3);
    picture->Surface().fill(QColor(Qt::red));
    RenderProgress progress(*gauge, nullptr);
    gauge->SetMaxValue(7);

    struct Step {
        int finished;
        int shown;
    };
    progress.Begin(picture, 7, 6);
    EXPECT_EQ(ShownColumns(*picture), 0);
    int steps = 0;
    for (const Step s : {Step{2, 0}, Step{0, 1}, Step{1, 3}, Step{6, 3}, Step{4, 3}, Step{3, 5}, Step{5, 6}}) {
        SCOPED_TRACE(s.finished);
        progress.Finished(s.finished);
        progress.MarkFrame();
        EXPECT_EQ(ShownColumns(*picture), s.shown);
        EXPECT_EQ(gauge->Progress(), ++steps);
    }
    progress.End();
    EXPECT_EQ(ShownColumns(*picture), 6);

    // A render cut short shows the whole picture again once it is over.
    progress.Begin(picture, 7, 6);
    progress.Finished(3);
    EXPECT_EQ(ShownColumns(*picture), 0);
    progress.End();
    EXPECT_EQ(ShownColumns(*picture), 6);
}
