#include "toolkit/OrbitLayer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <QEvent>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "toolkit/SurfaceControl.h"

using namespace kestrane;

namespace {

// Sizes in the layer's own pixels.
constexpr double kLine = 1.5;
constexpr double kEdge = 1.5;      // the dark edge on each side of a line
constexpr double kCycleLine = 2.5;
constexpr double kDot = 2.5;       // radius of a point
constexpr double kRing = 5.5;      // radius of the ring round the start and the cycle's points
// The most lines drawn smooth.
constexpr std::size_t kSmoothLines = 64;
// Far enough round the control that no line's cut end or ring shows at its edge.
constexpr double kMarginPx = 12;
// How far round a line or a point the painting can reach: the widest line with its edges,
// and a ring.
constexpr double kReach = 8;

// Colours along the orbit, from yellow at the start through orange, red and magenta to blue
// at the end, in steps too fine to see.
constexpr int kShades = 48;

QColor ShadeColour(int shade)
{
    double hue = 60 - 180.0 * shade / (kShades - 1);
    if (hue < 0)
        hue += 360;
    return QColor::fromHsvF(static_cast<float>(hue / 360), 0.9f, 1.0f);
}

int Shade(int step, int length)
{
    return length > 1 ? static_cast<int>(std::lround(static_cast<double>(step) * (kShades - 1) / (length - 1))) : 0;
}

}  // namespace

OrbitLayer::OrbitLayer(SurfaceControl* control, Divisors divisors)
    : QWidget(control), control_(control), divisors_(divisors)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control->rect());
    control->installEventFilter(this);
    // Shown while the window's orbit view is on; until then the control paints as before.
    hide();
}

void OrbitLayer::Show(const Orbit& orbit, const ViewWindow& window, int shown)
{
    const QRegion before = covered_;
    orbit_ = orbit;
    window_ = window;
    shown_ = shown;
    showing_ = true;
    Trace();
    update(before.united(covered_));
}

void OrbitLayer::Clear()
{
    if (!showing_)
        return;
    showing_ = false;
    path_ = {};
    orbit_ = {};
    update(covered_);
    covered_ = {};
}

int OrbitLayer::ShownCount() const
{
    const int all = static_cast<int>(orbit_.points.size());
    return shown_ < 0 ? all : std::min(shown_, all);
}

void OrbitLayer::Trace()
{
    const QSize size = control_->DeviceSize();
    const int reDivisor = divisors_ == Divisors::WidthAndHeight ? size.width() : size.height();
    const double ratio = control_->devicePixelRatioF();
    path_ = TraceOrbit(orbit_, shown_, {window_, reDivisor, size.height()}, size.width(), size.height(),
                       kMarginPx * ratio);
    covered_ = Covered();
}

QRegion OrbitLayer::Covered() const
{
    if (!showing_ || width() <= 0 || height() <= 0)
        return {};
    // Tiles of the layer that the path comes within reach of, walked along each line; each row
    // of tiles then gives its runs as rectangles, top to bottom and left to right, the order in
    // which a region grows cheaply. A region built from one rectangle a line would cost the
    // square of the lines.
    constexpr int kTile = 8;
    const int columns = (width() + kTile - 1) / kTile, rows = (height() + kTile - 1) / kTile;
    std::vector<char> touched(static_cast<std::size_t>(columns) * rows, 0);
    const auto touch = [&](QPointF c) {
        const int x0 = std::clamp(static_cast<int>(std::floor((c.x() - kReach) / kTile)), 0, columns - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((c.x() + kReach) / kTile)), 0, columns - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor((c.y() - kReach) / kTile)), 0, rows - 1);
        const int y1 = std::clamp(static_cast<int>(std::floor((c.y() + kReach) / kTile)), 0, rows - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                touched[static_cast<std::size_t>(y) * columns + x] = 1;
    };
    const double ratio = control_->devicePixelRatioF();
    for (const OrbitSegment& s : path_.segments) {
        const QPointF a(s.x0 / ratio, s.y0 / ratio), b(s.x1 / ratio, s.y1 / ratio);
        // Samples no further apart than the reach, so the tiles between them are all touched.
        const int samples = 1 + static_cast<int>(std::ceil(QLineF(a, b).length() / kReach));
        for (int k = 0; k <= samples; ++k)
            touch(a + (b - a) * (static_cast<double>(k) / samples));
    }
    for (const OrbitMark& m : path_.marks)
        touch(QPointF(m.x / ratio, m.y / ratio));

    QRegion region;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns;) {
            if (!touched[static_cast<std::size_t>(y) * columns + x]) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < columns && touched[static_cast<std::size_t>(y) * columns + x])
                ++x;
            region += QRect(first * kTile, y * kTile, (x - first) * kTile, kTile) & rect();
        }
    return region;
}

bool OrbitLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == control_ && event->type() == QEvent::Resize) {
        setGeometry(control_->rect());
        if (showing_)
            Trace();
    }
    return QWidget::eventFilter(watched, event);
}

void OrbitLayer::paintEvent(QPaintEvent*)
{
    if (!showing_)
        return;
    const double ratio = control_->devicePixelRatioF();
    const auto at = [ratio](double x, double y) { return QPointF(x / ratio, y / ratio); };

    // Lines and points go to the painter in batches, one a pen: an orbit of a thousand steps
    // then paints in about the time of a few dozen single lines.
    std::vector<QLineF> lines[kShades], cycleLines, allLines;
    std::vector<QPointF> dots[kShades], cycleDots, allDots, rings;
    for (const OrbitSegment& s : path_.segments) {
        const QLineF line(at(s.x0, s.y0), at(s.x1, s.y1));
        (s.inCycle ? cycleLines : lines[Shade(s.step, path_.length)]).push_back(line);
        if (!s.inCycle)
            allLines.push_back(line);
    }
    for (const OrbitMark& m : path_.marks) {
        const QPointF c = at(m.x, m.y);
        (m.inCycle ? cycleDots : dots[Shade(m.index, path_.length)]).push_back(c);
        allDots.push_back(c);
        if (m.inCycle)
            rings.push_back(c);
    }

    QPainter p(this);
    // Smooth lines cost several times as much as plain ones. An orbit that wanders for a
    // thousand steps without settling draws hundreds of long lines across the picture, too many
    // to smooth while the mouse moves (50 ms on a 312-pixel picture); short orbits, which are
    // most, are smoothed.
    p.setRenderHint(QPainter::Antialiasing, path_.segments.size() <= kSmoothLines);
    const auto pen = [](const QColor& colour, double width) { return QPen(colour, width, Qt::SolidLine, Qt::RoundCap); };
    const QColor edge(0, 0, 0, 200);
    // The dark edges first, under every line, so that crossings do not cut the lines.
    p.setPen(pen(edge, kLine + 2 * kEdge));
    p.drawLines(allLines.data(), static_cast<int>(allLines.size()));
    p.setPen(pen(edge, kCycleLine + 2 * kEdge));
    p.drawLines(cycleLines.data(), static_cast<int>(cycleLines.size()));
    for (int k = 0; k < kShades; ++k) {
        p.setPen(pen(ShadeColour(k), kLine));
        p.drawLines(lines[k].data(), static_cast<int>(lines[k].size()));
    }
    p.setPen(pen(Qt::white, kCycleLine));
    p.drawLines(cycleLines.data(), static_cast<int>(cycleLines.size()));

    // Points as round pen dots, on a dark disc one pixel wider.
    p.setPen(pen(Qt::black, 2 * kDot + 2));
    p.drawPoints(allDots.data(), static_cast<int>(allDots.size()));
    for (int k = 0; k < kShades; ++k) {
        p.setPen(pen(ShadeColour(k), 2 * kDot));
        p.drawPoints(dots[k].data(), static_cast<int>(dots[k].size()));
    }
    p.setPen(pen(Qt::white, 2 * kDot));
    p.drawPoints(cycleDots.data(), static_cast<int>(cycleDots.size()));

    // Rings round the start and round the cycle's points.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const auto ring = [&](QPointF c, const QColor& colour) {
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(c, kRing, kRing);
        p.setPen(QPen(colour, 1.5));
        p.drawEllipse(c, kRing, kRing);
    };
    if (!path_.marks.empty() && path_.marks.front().index == 0)
        ring(at(path_.marks.front().x, path_.marks.front().y), ShadeColour(0));
    for (const QPointF& c : rings)
        ring(c, Qt::white);
}

#include "moc_OrbitLayer.cpp"
