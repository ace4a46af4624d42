#include <QLocale>

#include "core/Escape.h"
#include "core/Preview.h"
#include "tests/support/WindowFixture.h"

using namespace kestrane;

namespace {

constexpr int kA = 104;  // cell size of a 312-pixel picture

class Explore : public Window {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Window::SetUp();
    }
    void TearDown() override
    {
        Window::TearDown();
        QLocale::setDefault(QLocale::c());
    }
};

}  // namespace

TEST_F(Explore, MovingOverTheMandelbrotPictureShowsCAndTheSketch)
{
    Move(f()->Image1, {0, 0});
    EXPECT_EQ(f()->Label1->text(), "C=-2,25+i1,5");  // the top row shows the largest imaginary part
    EXPECT_TRUE(f()->Label1->isVisible());

    const QPoint at(200, 120);
    Move(f()->Image1, at);
    const ComplexPoint p = S().PointGrid.At(at.x(), at.y());
    EXPECT_EQ(f()->Label1->text().toStdString(), ReadoutText(p, ","));

    const int h = f()->PaintBox1->height();
    ASSERT_GT(h, 0);
    std::vector<Color> sketch(static_cast<std::size_t>(h) * h);
    PreviewSketch(h, p, sketch.data(), h);
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < h; x += 5)
            ASSERT_EQ(f()->PaintBox1->Pixel(x, y), sketch[y * h + x]) << x << "," << y;

    // Nothing in the explorer state moved.
    EXPECT_EQ(S().CRe, 0);
    EXPECT_EQ(S().CIm, 0);
}

TEST_F(Explore, DraggingOffThePictureIsIgnored)
{
    Move(f()->Image1, {10, 10});
    const QString before = f()->Label1->text();
    Move(f()->Image1, {-4, 500});
    Move(f()->Image1, {313, 2});
    EXPECT_EQ(f()->Label1->text(), before);
}

TEST_F(Explore, AClickRendersTheJuliaSetOfThePointUnderTheCursor)
{
    // Any button counts.
    const QPoint at(100, 140);
    Press(f()->Image1, at, Qt::RightButton);
    const ComplexPoint p = S().PointGrid.At(at.x(), at.y());
    EXPECT_EQ(S().CRe, p.Re);
    EXPECT_EQ(S().CIm, p.Im);
    EXPECT_EQ(S().JulWindow(), kJuliaDefaultWindow);
    EXPECT_TRUE(f()->StatusBar1->isVisible());
    EXPECT_EQ(f()->Gauge1->Progress(), 313);
    const int H = 312;
    const int n = EscapeCount(MapAxis(-1.6, 1.6, 40, H), MapAxis(-1.5, 1.5, 70, H), p.Re, p.Im, 32);
    EXPECT_EQ(f()->Image2->Pixel(40, 70), n == 0 ? kBlack : f()->SetColor(n));
}

// A frame that goes out while a render holds the event loop shows the window without its
// status line, as the handlers hide it for the render.
TEST_F(Explore, AFrameDuringARenderLeavesTheStatusLineOut)
{
    f()->StatusBar1->HideForRender();
    emit f()->Gauge1->FrameDue();
    EXPECT_TRUE(f()->StatusBar1->isHidden());
    f()->StatusBar1->ShowAfterRender();
    EXPECT_TRUE(f()->StatusBar1->isVisible());
}

TEST_F(Explore, NineCellZoomOnTheMandelbrotPicture)
{
    Click(f()->Button2);
    EXPECT_TRUE(S().ManZoomMode);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(f()->Image1->Pixel(0, k * kA), kWhite);
        EXPECT_EQ(f()->Image1->Pixel(k * kA, 311), kWhite);
    }

    // The centre cell is outlined on all four sides...
    Move(f()->Image1, {150, 150});
    EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Щелкните в нужном квадрате для его увеличения"));
    for (QPoint p : {QPoint(150, kA), QPoint(150, 2 * kA), QPoint(kA, 150), QPoint(2 * kA, 150)})
        EXPECT_EQ(f()->Image1->Pixel(p.x(), p.y()), kBlue) << p.x() << "," << p.y();
    // ...a corner cell on two, and the previous outline is gone.
    Move(f()->Image1, {10, 10});
    EXPECT_EQ(f()->Image1->Pixel(kA, 50), kBlue);
    EXPECT_EQ(f()->Image1->Pixel(50, kA), kBlue);
    EXPECT_EQ(f()->Image1->Pixel(150, 2 * kA), kWhite);
    // An edge cell on three; the picture border is never outlined.
    Move(f()->Image1, {150, 10});
    EXPECT_EQ(f()->Image1->Pixel(kA, 50), kBlue);
    EXPECT_EQ(f()->Image1->Pixel(2 * kA, 50), kBlue);
    EXPECT_EQ(f()->Image1->Pixel(150, kA), kBlue);
    EXPECT_EQ(f()->Image1->PenColor(), kWhite);
    EXPECT_FALSE(f()->Label1->text().isEmpty());  // the readout still follows

    const double cre = S().CRe;
    Press(f()->Image1, {150, 150});
    EXPECT_FALSE(S().ManZoomMode);
    EXPECT_EQ(S().ManZoomCell, 5);
    EXPECT_NEAR(S().ManReMin, -1.25, 1e-12);
    EXPECT_NEAR(S().ManReMax, -0.25, 1e-12);
    EXPECT_EQ(S().PointGrid.At(0, 0).Re, S().ManReMin);
    EXPECT_EQ(S().CRe, cre);

    // Again, deeper.
    Click(f()->Button2);
    Press(f()->Image1, {150, 150});
    EXPECT_NEAR(S().ManReMin, -0.9166666667, 1e-10);
}

TEST_F(Explore, CellCodesAtTheBoundaries)
{
    struct Case {
        QPoint at;
        int code;
    };
    const Case cases[] = {
        {{kA - 1, kA - 1}, 1}, {{kA, kA}, 5},         {{2 * kA, 2 * kA}, 5}, {{2 * kA + 1, 2 * kA + 1}, 9},
        {{2 * kA + 1, 0}, 3},  {{0, 2 * kA + 1}, 7}, {{kA, 0}, 2},          {{2 * kA, kA - 1}, 2},
    };
    for (const auto& c : cases) {
        Click(f()->Button2);
        Press(f()->Image1, c.at);
        EXPECT_EQ(S().ManZoomCell, c.code) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(Explore, JuliaZoomThenOneToOneKeepsTheMandelbrotView)
{
    Press(f()->Image1, {60, 60});
    const double cre = S().CRe;
    Click(f()->Button3);
    EXPECT_TRUE(S().ApplyZoom);
    EXPECT_TRUE(S().JulZoomMode);
    EXPECT_EQ(f()->Image2->Pixel(kA, 0), kWhite);

    Move(f()->Image2, {150, 150});
    EXPECT_EQ(f()->Image2->Pixel(150, kA), kBlue);
    Press(f()->Image2, {150, 150});
    EXPECT_EQ(S().JulZoomCell, 5);
    EXPECT_FALSE(S().JulZoomMode);
    EXPECT_FALSE(S().ApplyZoom);
    EXPECT_NEAR(S().JulReMin, -0.5333333333, 1e-10);
    EXPECT_EQ(S().CRe, cre);

    // Zoom the Mandelbrot picture first, then 1:1 with ApplyZoom off redraws it where it is.
    Click(f()->Button2);
    Press(f()->Image1, {10, 10});
    Press(f()->Image2, {10, 10});  // not armed: nothing happens
    Click(f()->Button3);
    Press(f()->Image2, {150, 150});
    const ViewWindow man = S().ManWindow();
    Click(f()->Button1);
    EXPECT_EQ(S().ManWindow(), man);
    // The bar stops about half way: its maximum counts both pictures.
    EXPECT_EQ(f()->Gauge1->MaxValue(), 624);
    EXPECT_EQ(f()->Gauge1->Progress(), 313);

    // A click on the Mandelbrot picture sets ApplyZoom again; then 1:1 resets the view.
    Press(f()->Image1, {20, 20});
    EXPECT_EQ(S().JulWindow(), kJuliaDefaultWindow);
    Click(f()->Button1);
    EXPECT_EQ(S().ManWindow(), kMandelDefaultWindow);
}

TEST_F(Explore, ColourChangesRedrawBothPicturesInPlaceAndKeepSelectionsArmed)
{
    Click(f()->Button2);
    Press(f()->Image1, {150, 150});
    const ViewWindow man = S().ManWindow();
    Click(f()->Button2);  // armed again

    Choose(f()->RadioGroup1, 4);
    EXPECT_EQ(S().ColorCount, 1024);
    EXPECT_EQ(S().ManWindow(), man);
    EXPECT_EQ(S().JulWindow(), kJuliaDefaultWindow);
    EXPECT_TRUE(S().ManZoomMode);
    EXPECT_TRUE(S().ApplyZoom);
    EXPECT_NE(f()->Image1->Pixel(0, kA), kWhite);  // the grid went with the old picture
    EXPECT_EQ(f()->Gauge1->MaxValue(), 624);
    EXPECT_EQ(f()->Gauge1->Progress(), 624);
    EXPECT_TRUE(f()->StatusBar1->isVisible());

    Move(f()->Image1, {10, 10});
    EXPECT_EQ(f()->Image1->Pixel(0, kA), kWhite);  // and comes back with the next move

    Choose(f()->RadioGroup2, 2);
    EXPECT_EQ(f()->Image2->Pixel(0, 0), PaletteColor(4, 1024, 2));

    // Choosing the item already selected redraws nothing.
    f()->Image2->SetPixel(0, 0, kWhite);
    Choose(f()->RadioGroup2, 2);
    Choose(f()->RadioGroup1, 4);
    EXPECT_EQ(f()->Image2->Pixel(0, 0), kWhite);
}

TEST_F(Explore, OneToOneCancelsArmedSelections)
{
    Click(f()->Button2);
    Press(f()->Image1, {10, 300});
    Click(f()->Button2);
    Click(f()->Button3);
    Click(f()->Button1);
    EXPECT_FALSE(S().ManZoomMode);
    EXPECT_FALSE(S().JulZoomMode);
    EXPECT_EQ(S().ManWindow(), kMandelDefaultWindow);
    EXPECT_EQ(f()->Image2->Pixel(0, kA), kWhite);  // the Julia grid stays until its next render
    Press(f()->Image2, {150, 150});
    EXPECT_EQ(S().JulWindow(), kJuliaDefaultWindow);
}
