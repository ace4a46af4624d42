#include "tools/IconArt.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <map>

#include "core/ComplexPoint.h"
#include "core/Palette.h"
#include "core/Render.h"
#include "core/ViewWindow.h"

namespace icon {
namespace {

using namespace kestrane;

// The icon is drawn on a 256-unit canvas: a rounded square with a small margin, as desktop
// icon themes draw theirs, over a square of the plane that holds the whole set.
constexpr double kCanvas = 256;
constexpr double kInset = 8;
constexpr double kRadius = 40;
constexpr ViewWindow kWindow{-2.2, 0.7, -1.45, 1.45};
constexpr int kColorCount = 32;  // the colour count the program starts with
constexpr int kOrder = 0;
constexpr int kSupersample = 4;  // samples per PNG pixel, each way
constexpr int kSvgGrid = 128;    // cells of the traced field, each way
constexpr int kSvgFine = 4;      // samples per traced cell, each way

// Escape counts on the (n + 1) x (n + 1) lattice of an n-pixel picture, [x * (n + 1) + y].
// A point that never escapes gets the colour count: it is the innermost band.
std::vector<int> Levels(int n)
{
    std::vector<int> levels(static_cast<std::size_t>(n + 1) * (n + 1));
    std::vector<ComplexPoint> points(n + 1);
    for (int x = 0; x <= n; ++x) {
        int* column = &levels[static_cast<std::size_t>(x) * (n + 1)];
        MandelColumn(kWindow, n, n, x, kColorCount, column, points.data());
        for (int y = 0; y <= n; ++y)
            if (column[y] <= 0 || column[y] >= kColorCount)
                column[y] = kColorCount;
    }
    return levels;
}

QRgb LevelColor(int level)
{
    if (level >= kColorCount)
        return qRgb(0, 0, 0);
    const Color c = PaletteColor(level, kColorCount, kOrder);
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

bool InShape(double x, double y)
{
    const double lo = kInset + kRadius, hi = kCanvas - kInset - kRadius;
    if (x < kInset || y < kInset || x > kCanvas - kInset || y > kCanvas - kInset)
        return false;
    const double dx = std::max({lo - x, 0.0, x - hi});
    const double dy = std::max({lo - y, 0.0, y - hi});
    return dx * dx + dy * dy <= kRadius * kRadius;
}

QByteArray Number(double v)
{
    QByteArray text = QByteArray::number(v, 'f', 1);
    if (text.endsWith(".0"))
        text.chop(2);
    if (text == "-0")
        text = "0";
    return text;
}

// Traces the outlines of the region where a field on the (n + 1) x (n + 1) lattice reaches
// one half (marching squares, the crossing placed by linear interpolation). The field is
// taken as zero outside the lattice, so every outline closes. Each crossed lattice edge is
// shared by exactly two cells, so the segments join into closed loops.
class Tracer {
public:
    Tracer(const std::vector<double>& field, int n) : field_(field), n_(n) {}

    QByteArray Outline()
    {
        links_.clear();
        for (int i = -1; i <= n_; ++i)
            for (int j = -1; j <= n_; ++j)
                Cell(i, j);
        QByteArray path;
        std::map<std::int64_t, bool> visited;
        for (const auto& [start, ends] : links_) {
            if (visited[start])
                continue;
            std::int64_t previous = -1, current = start;
            bool first = true;
            do {
                visited[current] = true;
                path += first ? "M" : " ";
                path += Point(current);
                first = false;
                const auto& next = links_[current];
                const std::int64_t step = next[0] != previous ? next[0] : next[1];
                previous = current;
                current = step;
            } while (current != start);
            path += "Z";
        }
        return path;
    }

private:
    double Value(int i, int j) const
    {
        if (i < 0 || j < 0 || i > n_ || j > n_)
            return 0;
        return field_[static_cast<std::size_t>(i) * (n_ + 1) + j];
    }
    bool In(int i, int j) const { return Value(i, j) >= kHalf; }

    // Edge keys: the horizontal edge from (i, j) to (i + 1, j), or the vertical one from
    // (i, j) to (i, j + 1).
    std::int64_t Key(int i, int j, bool vertical) const
    {
        return ((static_cast<std::int64_t>(i) + 2) * (n_ + 4) + (j + 2)) * 2 + (vertical ? 1 : 0);
    }

    QByteArray Point(std::int64_t key) const
    {
        const bool vertical = key % 2 != 0;
        const std::int64_t cell = key / 2;
        const int i = static_cast<int>(cell / (n_ + 4)) - 2;
        const int j = static_cast<int>(cell % (n_ + 4)) - 2;
        const double v0 = Value(i, j);
        const double v1 = vertical ? Value(i, j + 1) : Value(i + 1, j);
        const double f = (kHalf - v0) / (v1 - v0);
        const double unit = kCanvas / n_;
        const double x = (vertical ? i : i + f) * unit;
        const double y = (vertical ? j + f : j) * unit;
        return Number(x) + "," + Number(y);
    }

    void Link(std::int64_t a, std::int64_t b)
    {
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            auto& ends = links_.try_emplace(from, std::array<std::int64_t, 2>{-1, -1}).first->second;
            ends[ends[0] < 0 ? 0 : 1] = to;
        }
    }

    void Cell(int i, int j)
    {
        const bool tl = In(i, j), tr = In(i + 1, j), br = In(i + 1, j + 1), bl = In(i, j + 1);
        const std::int64_t top = Key(i, j, false), bottom = Key(i, j + 1, false);
        const std::int64_t left = Key(i, j, true), right = Key(i + 1, j, true);
        std::vector<std::int64_t> crossed;
        if (tl != tr)
            crossed.push_back(top);
        if (tr != br)
            crossed.push_back(right);
        if (bl != br)
            crossed.push_back(bottom);
        if (tl != bl)
            crossed.push_back(left);
        if (crossed.size() == 2) {
            Link(crossed[0], crossed[1]);
        } else if (crossed.size() == 4) {
            // A saddle: the mean of the corners decides whether the two inside corners
            // join across the cell or stay apart.
            const double centre = (Value(i, j) + Value(i + 1, j) + Value(i + 1, j + 1) + Value(i, j + 1)) / 4;
            const bool cutOffTopRight = (centre >= kHalf) == tl;
            if (cutOffTopRight) {
                Link(top, right);
                Link(bottom, left);
            } else {
                Link(left, top);
                Link(right, bottom);
            }
        }
    }

    static constexpr double kHalf = 0.5;
    const std::vector<double>& field_;
    const int n_;
    std::map<std::int64_t, std::array<std::int64_t, 2>> links_;
};

// How much of the neighbourhood of each lattice point of an n-cell picture lies in the bands
// from `level` inward, from `fine` samples per cell each way (a tent filter one cell wide).
// Its half-way line is the outline of those bands, smooth where the bands are wide and
// thin where they are thin, as in the PNGs.
std::vector<double> Coverage(const std::vector<int>& samples, int n, int fine, int level)
{
    const int m = n * fine;
    std::vector<double> field(static_cast<std::size_t>(n + 1) * (n + 1));
    const int half = fine / 2;
    double total = 0;
    for (int a = -half; a <= half; ++a)
        for (int b = -half; b <= half; ++b)
            total += (std::abs(a) == half ? 1 : 2) * (std::abs(b) == half ? 1 : 2);
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            double in = 0;
            for (int a = -half; a <= half; ++a) {
                for (int b = -half; b <= half; ++b) {
                    const int x = i * fine + a, y = j * fine + b;
                    if (x < 0 || y < 0 || x > m || y > m)
                        continue;
                    if (samples[static_cast<std::size_t>(x) * (m + 1) + y] >= level)
                        in += (std::abs(a) == half ? 1 : 2) * (std::abs(b) == half ? 1 : 2);
                }
            }
            field[static_cast<std::size_t>(i) * (n + 1) + j] = in / total;
        }
    }
    return field;
}

QByteArray Hex(QRgb c) { return QByteArray("#") + QByteArray::number(c & 0xFFFFFF, 16).rightJustified(6, '0'); }

}  // namespace

const std::vector<int>& PngSizes()
{
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QImage RenderPng(int size)
{
    const int n = size * kSupersample;
    const std::vector<int> levels = Levels(n);
    QImage image(size, size, QImage::Format_ARGB32);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int a = 0; a < kSupersample; ++a) {
                for (int c = 0; c < kSupersample; ++c) {
                    const int i = px * kSupersample + a, j = py * kSupersample + c;
                    if (!InShape((i + 0.5) * kCanvas / n, (j + 0.5) * kCanvas / n))
                        continue;
                    const QRgb colour = LevelColor(levels[static_cast<std::size_t>(i) * (n + 1) + j]);
                    ++covered;
                    r += qRed(colour);
                    g += qGreen(colour);
                    b += qBlue(colour);
                }
            }
            const int samples = kSupersample * kSupersample;
            if (covered == 0) {
                image.setPixel(px, py, qRgba(0, 0, 0, 0));
                continue;
            }
            const int half = covered / 2;
            image.setPixel(px, py, qRgba((r + half) / covered, (g + half) / covered, (b + half) / covered,
                                         (covered * 255 + samples / 2) / samples));
        }
    }
    return image;
}

QByteArray RenderSvg()
{
    const std::vector<int> levels = Levels(kSvgGrid * kSvgFine);
    const int lowest = *std::min_element(levels.begin(), levels.end());
    const int highest = *std::max_element(levels.begin(), levels.end());
    const QByteArray inset = Number(kInset), side = Number(kCanvas - 2 * kInset), radius = Number(kRadius);
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<!-- Kestrane's icon, made by tools/make_icon from the program's own Mandelbrot picture. -->\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    svg += "<defs><clipPath id=\"shape\"><rect x=\"" + inset + "\" y=\"" + inset + "\" width=\"" + side +
           "\" height=\"" + side + "\" rx=\"" + radius + "\"/></clipPath></defs>\n";
    svg += "<g clip-path=\"url(#shape)\">\n";
    svg += "<rect width=\"256\" height=\"256\" fill=\"" + Hex(LevelColor(lowest)) + "\"/>\n";
    for (int level = lowest + 1; level <= highest; ++level) {
        const std::vector<double> field = Coverage(levels, kSvgGrid, kSvgFine, level);
        const QByteArray outline = Tracer(field, kSvgGrid).Outline();
        if (!outline.isEmpty())
            svg += "<path fill=\"" + Hex(LevelColor(level)) + "\" fill-rule=\"evenodd\" d=\"" + outline + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace icon
