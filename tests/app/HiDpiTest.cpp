// The window on a screen above the normal scale (run at 2 and at 1.5): the pictures, the
// sketch and the nine-cell grid are computed at the screen's own pixels, and the mouse, the
// readout and the saved bitmap use the same pixels.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextDocument>

#include "core/Preview.h"
#include "core/Render.h"
#include "documents/HtmlViewer.h"
#include "tests/support/WindowFixture.h"
#include "toolkit/OrbitLayer.h"

using namespace kestrane;

namespace {

class HiDpi : public Window {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Start({1024, 768});
    }
    void TearDown() override
    {
        Window::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    double Ratio() { return f()->devicePixelRatioF(); }
    // A control's size in device pixels, rounded as the surfaces round it.
    QSize Device(const QWidget* w) { return {qRound(w->width() * Ratio()), qRound(w->height() * Ratio())}; }
    // A logical position in a control as the device pixel under it.
    QPoint DeviceAt(QPoint p) { return (QPointF(p) * Ratio()).toPoint(); }
};

}  // namespace

TEST_F(HiDpi, PicturesAreComputedAtEveryDevicePixel)
{
    ASSERT_GT(Ratio(), 1.0) << "run with QT_SCALE_FACTOR above 1";
    for (PictureSurface* picture : {f()->Image1, f()->Image2}) {
        EXPECT_EQ(picture->Surface().size(), Device(picture));
        EXPECT_EQ(picture->Bitmap24().size(), Device(picture));
    }
    const QSize side = Device(f()->Image1);
    EXPECT_EQ(S().PointGrid.Columns(), side.width() + 1);
    EXPECT_EQ(S().PointGrid.Rows(), side.height() + 1);
    // Every device pixel of the Mandelbrot picture holds its own escape count.
    const int W = side.width(), H = side.height();
    std::vector<int> counts(H + 1);
    std::vector<ComplexPoint> points(H + 1);
    for (int x = 0; x < W; x += 37) {
        MandelColumnReference(S().ManWindow(), W, H, x, 32, counts.data(), points.data());
        for (int y = 0; y < H; ++y)
            ASSERT_EQ(f()->Image1->Pixel(x, y), counts[y] == 0 ? kBlack : f()->SetColor(counts[y])) << x << "," << y;
    }
}

TEST_F(HiDpi, MouseReadoutSketchAndZoomUseTheDevicePixels)
{
    const QPoint at(150, 97);
    Move(f()->Image1, at);
    const ComplexPoint p = S().PointGrid.At(DeviceAt(at).x(), DeviceAt(at).y());
    EXPECT_EQ(f()->Label1->text().toStdString(), ReadoutText(p, ","));

    const int h = Device(f()->PaintBox1).height();
    ASSERT_EQ(f()->PaintBox1->Surface().size(), QSize(h, h));
    std::vector<Color> sketch(static_cast<std::size_t>(h) * h);
    PreviewSketch(h, p, sketch.data(), h);
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < h; x += 5)
            ASSERT_EQ(f()->PaintBox1->Pixel(x, y), sketch[y * h + x]) << x << "," << y;

    // The grid's lines lie at thirds of the device height; a click in the last logical pixel
    // row picks a cell of the bottom row.
    Click(f()->Button2);
    const int a = qRound(Device(f()->Image1).height() / 3.0);
    EXPECT_EQ(f()->Image1->Pixel(a, 5), kWhite);
    EXPECT_EQ(f()->Image1->Pixel(5, a), kWhite);
    EXPECT_EQ(f()->Image1->Pixel(2 * a, 5), kWhite);
    const ViewWindow before = S().ManWindow();
    Press(f()->Image1, {f()->Image1->width() - 1, f()->Image1->height() - 1});
    ViewWindow expected = before;
    ApplyZoomCell(expected, 9, kMandelDefaultWindow);
    EXPECT_EQ(S().ManWindow(), expected);
}

TEST_F(HiDpi, TheOrbitStartsUnderThePointerAtEveryScale)
{
    f()->ToggleOrbitView();
    const QPoint at(150, 97);
    Move(f()->Image1, at);
    // C, the orbit's second point, in the middle of the device pixel under the pointer.
    const std::vector<OrbitMark>& marks = f()->ManOrbit->Path().marks;
    ASSERT_GE(marks.size(), 2u);
    EXPECT_EQ(marks[1].index, 1);
    EXPECT_NEAR(marks[1].x, DeviceAt(at).x() + 0.5, 1e-6);
    EXPECT_NEAR(marks[1].y, DeviceAt(at).y() + 0.5, 1e-6);
    EXPECT_EQ(f()->ManOrbit->geometry(), f()->Image1->rect());
    EXPECT_EQ(f()->SketchOrbit->geometry(), f()->PaintBox1->rect());
}

// The sketch box shows the last point's sketch again after the window's size changed.
TEST_F(HiDpi, SketchComesBackAfterAResize)
{
    const QPoint at(120, 80);
    Move(f()->Image1, at);
    const ComplexPoint p = S().PointGrid.At(DeviceAt(at).x(), DeviceAt(at).y());
    f()->resize(f()->width() - 60, f()->height() - 40);
    QTRY_COMPARE_WITH_TIMEOUT(S().PointGrid.Columns(), Device(f()->Image1).width() + 1, 10000);
    const int h = Device(f()->PaintBox1).height();
    std::vector<Color> sketch(static_cast<std::size_t>(h) * h);
    PreviewSketch(h, p, sketch.data(), h);
    int black = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x) {
            ASSERT_EQ(f()->PaintBox1->Pixel(x, y), sketch[y * h + x]) << x << "," << y;
            black += sketch[y * h + x] == kBlack;
        }
    EXPECT_GT(black, 0);
}

// The theory page shows "name@2x.png" in place of "name.png" at the same size on the page;
// a picture without one is shown as it is.
TEST(HiDpiPage, ShowsTheSharperVariantOfAFigure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto picture = [&](const char* name, int side, Qt::GlobalColor colour) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(dir.filePath(QString::fromLatin1(name))));
    };
    picture("figure.png", 10, Qt::red);
    picture("figure@2x.png", 20, Qt::blue);
    picture("plain.png", 10, Qt::green);
    QFile page(dir.filePath(QStringLiteral("page.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p><img src=\"figure.png\" width=10 height=10><img src=\"plain.png\" width=10 height=10></p>");
    page.close();

    HtmlViewer viewer;
    viewer.setSource(QUrl::fromLocalFile(page.fileName()));
    ASSERT_GT(viewer.devicePixelRatioF(), 1.0);
    const QImage sharp = viewer.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("figure.png"))).value<QImage>();
    EXPECT_EQ(sharp.size(), QSize(20, 20));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(sharp.pixel(5, 5), QColor(Qt::blue).rgb());
    const QImage plain = viewer.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("plain.png"))).value<QImage>();
    EXPECT_EQ(plain.size(), QSize(10, 10));
    EXPECT_EQ(plain.pixel(5, 5), QColor(Qt::green).rgb());
    // Laid out at the size the page gives it.
    EXPECT_LT(viewer.document()->size().width(), 60);
}
