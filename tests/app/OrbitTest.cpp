// The orbit view: O turns it on and off, the orbit follows the pointer over both pictures and
// the sketch, F steps the Julia picture's orbit, and nothing of it reaches the pictures.
#include <QKeyEvent>
#include <QLocale>

#include "core/Orbit.h"
#include "core/OrbitText.h"
#include "core/Preview.h"
#include "tests/support/WindowFixture.h"
#include "toolkit/OrbitLayer.h"

using namespace kestrane;

namespace {

const QString kClickForJulia = QStringLiteral("Щелкните для постпоения множества Жюлиа с данным С");
const QString kJuliaHint = QStringLiteral("Множество Жюлиа");

class OrbitView : public Window {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Window::SetUp();
        f()->Image1->setFocus();
    }
    void TearDown() override
    {
        Window::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    // A key as the platform sends it to the focused control; `key` as Qt reports it under the
    // layout that gives `text`.
    static void Key(int key, const QString& text)
    {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : Form1;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    }
    static void O() { Key(Qt::Key_O, QStringLiteral("o")); }
    static void F() { Key(Qt::Key_F, QStringLiteral("f")); }

    // The part of the window over `control` as the screen shows it.
    QImage Shot(QWidget* control)
    {
        const QRect area(control->mapTo(f(), QPoint(0, 0)), control->size());
        return f()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels of a picture on the screen that differ from its surface, away from the readout
    // written over the Mandelbrot picture.
    int DrawnOver(PictureSurface* picture)
    {
        const QImage shot = Shot(picture);
        const QImage surface = picture->Bitmap24();
        const QRect label = f()->Label1->isVisible() ? f()->Label1->geometry() : QRect();
        int differing = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x)
                if (!label.contains(picture->mapTo(f()->Label1->parentWidget(), QPoint(x, y)))
                    && (shot.pixel(x, y) & 0xFFFFFF) != (surface.pixel(x, y) & 0xFFFFFF))
                    ++differing;
        return differing;
    }

    static int Differing(const QImage& a, const QImage& b)
    {
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        return differing;
    }
};

void ExpectSameOrbit(const Orbit& a, const Orbit& b)
{
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].re, b.points[i].re);
        EXPECT_EQ(a.points[i].im, b.points[i].im);
    }
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.period, b.period);
}

}  // namespace

TEST_F(OrbitView, StartsOffAndChangesNothingUntilO)
{
    EXPECT_FALSE(f()->OrbitViewOn());
    const QImage mandel = f()->Image1->Bitmap24();
    Move(f()->Image1, {200, 120});
    EXPECT_EQ(f()->StatusBar1->SimpleText(), kClickForJulia);
    Move(f()->Image2, {100, 150});
    EXPECT_EQ(f()->StatusBar1->SimpleText(), kJuliaHint);
    for (OrbitLayer* layer : {f()->ManOrbit, f()->JulOrbit, f()->SketchOrbit}) {
        EXPECT_FALSE(layer->isVisible());
        EXPECT_FALSE(layer->Showing());
    }
    EXPECT_EQ(DrawnOver(f()->Image1), 0);
    EXPECT_EQ(DrawnOver(f()->Image2), 0);
    // F does nothing while the view is off.
    F();
    EXPECT_EQ(f()->StatusBar1->SimpleText(), kJuliaHint);
    EXPECT_EQ(f()->Image1->Bitmap24(), mandel);
}

TEST_F(OrbitView, FollowsThePointerOverBothPicturesAndGoesWithO)
{
    const QImage mandel = f()->Image1->Bitmap24();
    const QImage julia = f()->Image2->Bitmap24();
    const QPoint at(150, 200);
    Move(f()->Image1, at);
    const QImage sketch = Shot(f()->PaintBox1);
    O();
    ASSERT_TRUE(f()->OrbitViewOn());
    EXPECT_EQ(f()->StatusBar1->SimpleText().left(16), QStringLiteral("Орбита показана:"));

    // Over the Mandelbrot picture: the orbit of 0 for the C the readout shows, over the
    // picture and over the sketch, and what becomes of it after the Part's own text.
    Move(f()->Image1, at);
    const ComplexPoint c = S().PointGrid.At(at.x(), at.y());
    const Orbit expected = OrbitOf(0, 0, c.Re, c.Im, S().ColorCount);
    EXPECT_EQ(f()->Label1->text().toStdString(), ReadoutText(c, ","));
    ExpectSameOrbit(f()->ManOrbit->Shown(), expected);
    ExpectSameOrbit(f()->SketchOrbit->Shown(), expected);
    EXPECT_EQ(f()->StatusBar1->SimpleText(),
              kClickForJulia + QStringLiteral(" — ") + QString::fromStdString(OrbitOutcome(expected)));
    // The second point, C itself, is right under the pointer.
    ASSERT_GE(f()->ManOrbit->Path().marks.size(), 2u);
    EXPECT_NEAR(f()->ManOrbit->Path().marks[1].x, at.x() + 0.5, 1e-6);
    EXPECT_NEAR(f()->ManOrbit->Path().marks[1].y, at.y() + 0.5, 1e-6);
    QApplication::processEvents();
    EXPECT_GT(DrawnOver(f()->Image1), 20);
    EXPECT_GT(Differing(Shot(f()->PaintBox1), sketch), 20);

    // Over the Julia picture: the orbit of the point under the pointer, for the Julia set's C;
    // the Mandelbrot picture's orbit goes, the sketch keeps its own.
    const QPoint jat(100, 150);
    Move(f()->Image2, jat);
    const int H = f()->Image2->DeviceSize().height();
    const Orbit jexpected =
        OrbitOf(MapAxis(S().JulReMin, S().JulReMax, jat.x(), H), MapAxis(S().JulImMin, S().JulImMax, jat.y(), H), S().CRe,
                S().CIm, S().ColorCount);
    ExpectSameOrbit(f()->JulOrbit->Shown(), jexpected);
    EXPECT_FALSE(f()->ManOrbit->Showing());
    EXPECT_TRUE(f()->SketchOrbit->Showing());
    EXPECT_EQ(f()->StatusBar1->SimpleText(),
              kJuliaHint + QStringLiteral(" — ") + QString::fromStdString(OrbitOutcome(jexpected)));
    QApplication::processEvents();
    EXPECT_GT(DrawnOver(f()->Image2), 20);
    EXPECT_EQ(DrawnOver(f()->Image1), 0);

    // O again: every layer goes, the screen shows the pictures as they were, and they never
    // held the orbit.
    O();
    EXPECT_FALSE(f()->OrbitViewOn());
    EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Орбита скрыта (O — показать)"));
    QApplication::processEvents();
    EXPECT_EQ(DrawnOver(f()->Image1), 0);
    EXPECT_EQ(DrawnOver(f()->Image2), 0);
    EXPECT_EQ(Differing(Shot(f()->PaintBox1), sketch), 0);
    EXPECT_EQ(f()->Image1->Bitmap24(), mandel);
    EXPECT_EQ(f()->Image2->Bitmap24(), julia);
    Move(f()->Image1, at);
    EXPECT_EQ(f()->StatusBar1->SimpleText(), kClickForJulia);
}

TEST_F(OrbitView, TheRussianLayoutsLettersWorkAndTheCFieldsKeepTheirKeys)
{
    Key(0x0429, QStringLiteral("щ"));  // Щ, on the key of O
    EXPECT_TRUE(f()->OrbitViewOn());
    Key(0x0449, QStringLiteral("щ"));
    EXPECT_FALSE(f()->OrbitViewOn());

    f()->Edit1->setFocus();
    O();
    Key(0x0429, QStringLiteral("щ"));
    EXPECT_FALSE(f()->OrbitViewOn());

    f()->Image2->setFocus();
    O();
    Move(f()->Image2, {20, 20});
    Key(0x0410, QStringLiteral("а"));  // А, on the key of F
    EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Орбита, шаг 1 (F — следующий)"));
}

TEST_F(OrbitView, FStepsTheJuliaOrbitFromWhereThePointerWas)
{
    O();
    F();
    EXPECT_EQ(f()->StatusBar1->SimpleText(),
              QStringLiteral("F идёт по орбите на множестве Жюлиа: сначала наведите на него указатель"));

    // Near a corner of the Julia set of 0 the orbit escapes within a few steps.
    Move(f()->Image2, {20, 20});
    const int points = static_cast<int>(f()->JulOrbit->Shown().points.size());
    ASSERT_GT(points, 3);
    for (int step = 1; step < points - 1; ++step) {
        F();
        EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Орбита, шаг %1 (F — следующий)").arg(step));
        EXPECT_EQ(f()->JulOrbit->ShownCount(), step + 1);
    }
    F();
    const QString last = QStringLiteral("Орбита, шаг %1: %2")
                             .arg(points - 1)
                             .arg(QString::fromStdString(OrbitOutcome(f()->JulOrbit->Shown())));
    EXPECT_EQ(f()->StatusBar1->SimpleText(), last);
    F();  // the end stays the end
    EXPECT_EQ(f()->StatusBar1->SimpleText(), last);

    // A move starts again: the whole orbit of the new point, and F from its first step.
    Move(f()->Image2, {100, 100});
    EXPECT_EQ(f()->JulOrbit->ShownCount(), static_cast<int>(f()->JulOrbit->Shown().points.size()));
    F();
    EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Орбита, шаг 1 (F — следующий)"));
    EXPECT_EQ(f()->JulOrbit->Path().segments.size(), 1u);
}

TEST_F(OrbitView, TheKeyboardPointerDrawsTheOrbitToo)
{
    O();
    QTest::keyClick(f()->Image1, Qt::Key_Right);
    const std::optional<QPoint> at = f()->Image1->KeyboardPointer();
    ASSERT_TRUE(at);
    const ComplexPoint c = S().PointGrid.At(at->x(), at->y());
    ExpectSameOrbit(f()->ManOrbit->Shown(), OrbitOf(0, 0, c.Re, c.Im, S().ColorCount));
}

TEST_F(OrbitView, ARenderTakesAwayTheOrbitsItMadeOld)
{
    O();
    Move(f()->Image2, {100, 100});
    ASSERT_TRUE(f()->JulOrbit->Showing());
    Press(f()->Image1, {100, 140});  // a new C: the Julia picture again
    EXPECT_FALSE(f()->JulOrbit->Showing());
    Move(f()->Image1, {100, 140});
    ASSERT_TRUE(f()->ManOrbit->Showing());
    Choose(f()->RadioGroup1, 1);  // 64 colours: both pictures again
    EXPECT_FALSE(f()->ManOrbit->Showing());
    EXPECT_FALSE(f()->SketchOrbit->Showing());
    Move(f()->Image1, {100, 140});
    EXPECT_EQ(f()->ManOrbit->Shown().limit, 64);
}
