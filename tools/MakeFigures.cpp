// Renders the figures of the theory page (resources/teorfrac.htm) with the explorer core:
// the same view windows, escape loops, palette and sketch as the program, so every figure
// is the picture the program shows for the settings named in its caption.
//
// Every figure comes twice: "name.png" at the size the page shows it, and "name@2x.png" at
// twice that size, which the theory page shows on screens at twice the scale or more.
//
// Usage: make_figures [output folder]   (default: resources/figures of the source tree)

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QVector>

#include <cstdio>
#include <vector>

#include "core/Escape.h"
#include "core/Extended.h"
#include "core/Palette.h"
#include "core/Preview.h"
#include "core/Render.h"
#include "core/ViewWindow.h"

namespace {

using namespace kestrane;

constexpr int kFigureSize = 300;    // pixels each way, as a square picture of the program
constexpr int kSketchSize = 130;    // the sketch box at a common screen size

QRgb ToRgb(Color c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

QRgb CountColor(int n, int colorCount, int order)
{
    return n == 0 ? qRgb(0, 0, 0) : ToRgb(PaletteColor(n, colorCount, order));
}

// A square Mandelbrot picture of `size` pixels over `w`, drawn as the program draws it:
// the renderer visits column and row `size` as well, which lie outside the picture.
QImage Mandelbrot(const ViewWindow& w, int colorCount, int order, int size = kFigureSize)
{
    QImage image(size, size, QImage::Format_RGB32);
    std::vector<int> counts(size + 1);
    std::vector<ComplexPoint> points(size + 1);
    for (int x = 0; x < size; ++x) {
        MandelColumn(w, size, size, x, colorCount, counts.data(), points.data());
        for (int y = 0; y < size; ++y)
            image.setPixel(x, y, CountColor(counts[y], colorCount, order));
    }
    return image;
}

// The Julia picture for C as the user types it: `re` into the real field and `im` into
// the imaginary one. The program stores the typed imaginary part negated and draws the
// smallest stored imaginary part in the top row, so the picture comes out with the
// typed C's imaginary axis pointing up.
QImage Julia(double re, double im, int colorCount, int order, int size = kFigureSize)
{
    QImage image(size, size, QImage::Format_RGB32);
    std::vector<int> counts(size + 1);
    for (int x = 0; x < size; ++x) {
        JuliaColumn(kJuliaDefaultWindow, size, x, re, -im, colorCount, counts.data());
        for (int y = 0; y < size; ++y)
            image.setPixel(x, y, CountColor(counts[y], colorCount, order));
    }
    return image;
}

// The orbit of 0 for C as the user types it, drawn over the Mandelbrot picture of `w`:
// 0, C, C² + C, … joined by lines, its colour running from white to cyan along the orbit, each point ringed and each line edged in black so that it stands out on
// the colour bands and on black alike. The orbit is computed as the renderer computes it,
// in extended precision on stored values (imaginary part negated), and stops once it has
// left the escape bound behind.
QImage WithOrbit(QImage picture, const ViewWindow& w, double re, double im, int steps)
{
    const int size = picture.width();
    const Extended cre = re, cim = -static_cast<Extended>(im);
    QVector<QPointF> points;
    Extended zre = 0, zim = 0;
    for (int k = 0; k <= steps; ++k) {
        // A pixel's point is its top left corner; the mark goes to the pixel's middle.
        const double x = static_cast<double>((zre - w.ReMin) / (w.ReMax - w.ReMin) * size) + 0.5;
        const double y = static_cast<double>((zim - w.ImMin) / (w.ImMax - w.ImMin) * size) + 0.5;
        points << QPointF(x, y);
        if (zre * zre + zim * zim >= kEscapeBound)
            break;
        const Extended next = zre * zre - zim * zim + cre;
        zim = zre * 2 * zim + cim;
        zre = next;
    }
    const double scale = size / static_cast<double>(kFigureSize);
    const auto colorAt = [&points](qsizetype k) {
        const double t = points.size() > 1 ? static_cast<double>(k) / static_cast<double>(points.size() - 1) : 0;
        return QColor::fromHsvF(0.5f, static_cast<float>(t), 1.0f);
    };
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3.2 * scale, Qt::SolidLine, Qt::RoundCap));
    painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
    for (qsizetype k = 0; k + 1 < points.size(); ++k) {
        painter.setPen(QPen(colorAt(k), 1.4 * scale, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(points[k], points[k + 1]);
    }
    for (qsizetype k = 0; k < points.size(); ++k) {
        painter.setPen(QPen(Qt::black, 1.0 * scale));
        painter.setBrush(colorAt(k));
        painter.drawEllipse(points[k], 2.6 * scale, 2.6 * scale);
    }
    return picture;
}

// The black-and-silver sketch for the point under the cursor, given as stored in the grid.
QImage Sketch(ComplexPoint stored, int size = kSketchSize)
{
    std::vector<Color> pixels(static_cast<std::size_t>(size) * size);
    PreviewSketch(size, stored, pixels.data(), size);
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, ToRgb(pixels[static_cast<std::size_t>(y) * size + x]));
    return image;
}

// One Koch step: every segment becomes four, the middle third replaced by the two
// other sides of an equilateral triangle standing on it.
QVector<QPointF> KochStep(const QVector<QPointF>& line)
{
    QVector<QPointF> next;
    next.append(line.front());
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i];
        const QPointF d = (line[i + 1] - a) / 3;
        const QPointF p = a + d;
        const QPointF q = a + 2 * d;
        // d turned by 60 degrees towards the top of the picture.
        const double c = 0.5, s = -0.8660254037844386;
        const QPointF tip = p + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
        next << p << tip << q << line[i + 1];
    }
    return next;
}

// The first steps of the Koch curve, one row each, and the fifth step at the bottom.
// A row with a bump is as high as the curve over its base: a third of the base times
// sin 60 degrees; the plain segment of step 0 needs only a narrow row.
QImage Koch(int scale)
{
    const int width = kFigureSize, margin = 10;
    struct Row { int step; int height; };
    const Row rows[] = {{0, 24}, {1, 90}, {2, 90}, {5, 90}};
    int total = 0;
    for (const Row& r : rows)
        total += r.height;
    QImage image(width * scale, total * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2));
    int top = 0;
    for (const Row& r : rows) {
        top += r.height;
        const double base = top - 6;
        QVector<QPointF> line{QPointF(margin, base), QPointF(width - margin, base)};
        for (int k = 0; k < r.step; ++k)
            line = KochStep(line);
        painter.drawPolyline(line.constData(), static_cast<int>(line.size()));
    }
    return image;
}

// "name.png" at the page's own size, "name@2x.png" at twice that size.
bool Write(const QDir& dir, const char* name, int scale, const QImage& image)
{
    QString file = QString::fromLatin1(name);
    if (scale > 1)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
    const QString path = dir.filePath(file);
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "make_figures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The Julia figures, with C as the user types it into the two fields.
struct JuliaFigure {
    const char* file;
    double re;
    double im;
    int colorCount;
};

constexpr JuliaFigure kJuliaFigures[] = {
    {"julia_rabbit.png", -0.1226, 0.7449, 64},
    {"julia_sanmarco.png", -0.75, 0, 64},
    {"julia_basilica.png", -1, 0, 64},
    {"julia_dendrite.png", 0, 1, 64},
    {"julia_siegel.png", -0.390541, -0.586788, 64},
    {"julia_026_32.png", 0.26, 0, 32},
    {"julia_026_128.png", 0.26, 0, 128},
    {"julia_seahorse_512.png", -0.75, 0.1, 512},
};

}  // namespace

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QString::fromUtf8(KESTRANE_FIGURES_DIR);
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_figures: cannot create %s\n", qPrintable(folder));
        return 1;
    }

    // Three nine-cell zooms (middle left, then the centre twice) land on the largest
    // small copy of the set, on the real axis near -1.75.
    ViewWindow copy = kMandelDefaultWindow;
    for (const std::uint8_t code : {4, 5, 5})
        ApplyZoomCell(copy, code, kMandelDefaultWindow);

    bool ok = true;
    // At twice the size the pictures are what the program shows at twice the scale: the
    // same views computed at every screen pixel.
    for (const int scale : {1, 2}) {
        ok = Write(dir, "koch.png", scale, Koch(scale)) && ok;
        ok = Write(dir, "mandel.png", scale, Mandelbrot(kMandelDefaultWindow, 32, 0, kFigureSize * scale)) && ok;
        // The orbit of 0 for the rabbit's C comes back near 0 after three steps: a cycle of
        // period 3. For C just left of the upper bulb it jumps about and is past 2 at the sixth.
        const QImage start = Mandelbrot(kMandelDefaultWindow, 32, 0, kFigureSize * scale);
        ok = Write(dir, "orbit_rabbit.png", scale, WithOrbit(start, kMandelDefaultWindow, -0.1226, 0.7449, 3)) && ok;
        ok = Write(dir, "orbit_escape.png", scale, WithOrbit(start, kMandelDefaultWindow, -0.5, 0.75, 60)) && ok;
        ok = Write(dir, "mandel_copy.png", scale, Mandelbrot(copy, 128, 0, kFigureSize * scale)) && ok;
        for (const JuliaFigure& f : kJuliaFigures)
            ok = Write(dir, f.file, scale, Julia(f.re, f.im, f.colorCount, 0, kFigureSize * scale)) && ok;
        // The cursor over the rabbit's C, and over a C just outside the set whose orbit of 0
        // is drawn above: the grid holds the imaginary part negated.
        ok = Write(dir, "sketch_rabbit.png", scale, Sketch(ComplexPoint{-0.1226, -0.7449}, kSketchSize * scale)) && ok;
        ok = Write(dir, "sketch_outside.png", scale, Sketch(ComplexPoint{-0.5, -0.75}, kSketchSize * scale)) && ok;
    }
    return ok ? 0 : 1;
}
