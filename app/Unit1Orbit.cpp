// The orbit view: for the pixel under the pointer, the orbit z0, z1, ... that decides its
// colour, drawn on layers over the pictures and the sketch box. The pictures, the sketch,
// the readout and the status texts stay as they are; the view adds to them only while it is on.
#include <algorithm>
#include <optional>

#include <QPoint>
#include <QString>

#include "app/Unit1.h"
#include "core/Orbit.h"
#include "core/OrbitText.h"
#include "core/Preview.h"
#include "core/ViewWindow.h"
#include "toolkit/OrbitLayer.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/StatusLine.h"

using namespace kestrane;

namespace {

const QString kOrbitShown =
    QStringLiteral("Орбита показана: наведите указатель на картинку (O — скрыть, F — по шагу на множестве Жюлиа)");
const QString kOrbitHidden = QStringLiteral("Орбита скрыта (O — показать)");
const QString kStepWhere = QStringLiteral("F идёт по орбите на множестве Жюлиа: сначала наведите на него указатель");

// The status line's text keeps the Part's own words first: a student reading it still sees
// what a click does, and the orbit's outcome follows after a dash.
QString WithOutcome(const QString& text, const Orbit& orbit)
{
    const QString outcome = QString::fromStdString(OrbitOutcome(orbit));
    return text.isEmpty() ? outcome : text + QStringLiteral(" — ") + outcome;
}

// Where the pointer stands over a picture: the keyboard pointer while it shows, else the mouse.
std::optional<QPoint> PointerOver(const PictureSurface* picture)
{
    if (picture->KeyboardPointer())
        return picture->KeyboardPointer();
    if (picture->underMouse())
        return picture->LastMouse();
    return std::nullopt;
}

}  // namespace

void TForm1::BuildOrbitLayers()
{
    ManOrbit = new OrbitLayer(Image1, OrbitLayer::Divisors::WidthAndHeight);
    JulOrbit = new OrbitLayer(Image2, OrbitLayer::Divisors::HeightOnly);
    SketchOrbit = new OrbitLayer(PaintBox1, OrbitLayer::Divisors::HeightOnly);
}

Orbit TForm1::ManOrbitOf(int X, int Y) const
{
    // The C the readout shows: the point the last render computed the pixel with.
    const ComplexPoint c = state_.PointGrid.At(X, Y);
    return OrbitOf(0, 0, c.Re, c.Im, state_.ColorCount);
}

Orbit TForm1::JulOrbitOf(int X, int Y) const
{
    // The pixel's own start, in extended precision as the render took it.
    const int H = Image2->DeviceSize().height();
    return OrbitOf(MapAxis(state_.JulReMin, state_.JulReMax, X, H), MapAxis(state_.JulImMin, state_.JulImMax, Y, H),
                   state_.CRe, state_.CIm, state_.ColorCount);
}

void TForm1::ManOrbitAt(int X, int Y)
{
    if (!orbitView_ || !state_.PointGrid.Contains(X, Y))
        return;
    const Orbit orbit = ManOrbitOf(X, Y);
    ManOrbit->Show(orbit, state_.ManWindow());
    SketchOrbit->Show(orbit, kSketchWindow);
    JulOrbit->Clear();
    julOrbitAt_.reset();
    StatusBar1->SetSimpleText(WithOutcome(StatusBar1->SimpleText(), orbit));
}

void TForm1::JulOrbitAt(int X, int Y)
{
    if (!orbitView_ || !Image2->Surface().rect().contains(X, Y))
        return;
    const Orbit orbit = JulOrbitOf(X, Y);
    JulOrbit->Show(orbit, state_.JulWindow());
    ManOrbit->Clear();
    // A move starts the steps again from here.
    julOrbitAt_ = QPoint(X, Y);
    julStepsShown_ = 0;
    StatusBar1->SetSimpleText(WithOutcome(StatusBar1->SimpleText(), orbit));
}

void TForm1::PictureRedrawn(PictureSurface* picture)
{
    // The orbits were drawn for the window, C and colour count before the render.
    if (picture == Image1) {
        ManOrbit->Clear();
        SketchOrbit->Clear();
    } else {
        JulOrbit->Clear();
        julOrbitAt_.reset();
    }
}

void TForm1::ToggleOrbitView()
{
    orbitView_ = !orbitView_;
    for (OrbitLayer* layer : {ManOrbit, JulOrbit, SketchOrbit}) {
        layer->Clear();
        layer->setVisible(orbitView_);
    }
    julOrbitAt_.reset();
    if (orbitView_) {
        // Where the pointer already stands, its orbit shows at once.
        if (const std::optional<QPoint> at = PointerOver(Image1))
            ManOrbitAt(at->x(), at->y());
        else if (const std::optional<QPoint> at2 = PointerOver(Image2))
            JulOrbitAt(at2->x(), at2->y());
        else if (sketchPoint_)
            SketchOrbit->Show(OrbitOf(0, 0, sketchPoint_->Re, sketchPoint_->Im, state_.ColorCount), kSketchWindow);
    }
    StatusBar1->SetSimpleText(orbitView_ ? kOrbitShown : kOrbitHidden);
}

bool TForm1::StepOrbit()
{
    if (!orbitView_)
        return false;
    if (!julOrbitAt_) {
        StatusBar1->SetSimpleText(kStepWhere);
        return true;
    }
    const Orbit orbit = JulOrbitOf(julOrbitAt_->x(), julOrbitAt_->y());
    const int points = static_cast<int>(orbit.points.size());
    // The first F shows z0 and z1; each next one a point more, up to the orbit's end.
    julStepsShown_ = std::min(points, julStepsShown_ == 0 ? 2 : julStepsShown_ + 1);
    JulOrbit->Show(orbit, state_.JulWindow(), julStepsShown_);
    const int step = julStepsShown_ - 1;
    StatusBar1->SetSimpleText(julStepsShown_ < points
                                  ? QStringLiteral("Орбита, шаг %1 (F — следующий)").arg(step)
                                  : QStringLiteral("Орбита, шаг %1: %2").arg(step).arg(QString::fromStdString(OrbitOutcome(orbit))));
    return true;
}
