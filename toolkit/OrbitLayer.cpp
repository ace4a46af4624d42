#include "OrbitLayer.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include "SurfaceControl.h"

using namespace kestrane;

namespace {

// Sizes in the layer's own pixels.
constexpr double kLine = 1.5;
constexpr double kEdge = 1.5;      // the dark edge on each side of a line
constexpr double kCycleLine = 2.5;
constexpr double kDot = 2.5;       // radius of a point
constexpr double kRing = 5.5;      // radius of the ring round the start and the cycle's points
// Far enough round the control that no line's cut end or ring shows at its edge.
constexpr double kMarginPx = 12;
// Half the width of the strip a line repaints: the widest line, its edges and a ring.
constexpr int kReach = 8;

QColor Along(int step, int length)
{
    // Yellow at the start, through orange, red and magenta to blue at the end.
    const double t = length > 1 ? static_cast<double>(step) / (length - 1) : 0;
    double hue = 60 - 180 * t;
    if (hue < 0)
        hue += 360;
    return QColor::fromHsvF(static_cast<float>(hue / 360), 0.9f, 1.0f);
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
    const QRegion before = Covered();
    orbit_ = orbit;
    window_ = window;
    shown_ = shown;
    showing_ = true;
    Trace();
    update(before.united(Covered()));
}

void OrbitLayer::Clear()
{
    if (!showing_)
        return;
    const QRegion before = Covered();
    showing_ = false;
    path_ = {};
    orbit_ = {};
    update(before);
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
}

QRegion OrbitLayer::Covered() const
{
    QRegion region;
    if (!showing_)
        return region;
    const double ratio = control_->devicePixelRatioF();
    const QRect inside = rect();
    // Lines long enough to cross much of the picture go in pieces, so the strip stays narrow.
    constexpr double kPiece = 48;
    for (const OrbitSegment& s : path_.segments) {
        const QPointF a(s.x0 / ratio, s.y0 / ratio), b(s.x1 / ratio, s.y1 / ratio);
        const int pieces = std::max(1, static_cast<int>(std::ceil(QLineF(a, b).length() / kPiece)));
        for (int k = 0; k < pieces; ++k) {
            const QPointF p = a + (b - a) * (static_cast<double>(k) / pieces);
            const QPointF q = a + (b - a) * (static_cast<double>(k + 1) / pieces);
            region += QRectF(p, q).normalized().toAlignedRect().adjusted(-kReach, -kReach, kReach, kReach) & inside;
        }
    }
    for (const OrbitMark& m : path_.marks) {
        const QPointF c(m.x / ratio, m.y / ratio);
        region += QRectF(c.x() - kReach, c.y() - kReach, 2 * kReach, 2 * kReach).toAlignedRect() & inside;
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
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The dark edges first, under every line, so that crossings do not cut the lines.
    for (const OrbitSegment& s : path_.segments) {
        p.setPen(QPen(QColor(0, 0, 0, 200), (s.inCycle ? kCycleLine : kLine) + 2 * kEdge, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(s.x0, s.y0), at(s.x1, s.y1));
    }
    for (const OrbitSegment& s : path_.segments) {
        const QColor colour = s.inCycle ? QColor(Qt::white) : Along(s.step, path_.length);
        p.setPen(QPen(colour, s.inCycle ? kCycleLine : kLine, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(s.x0, s.y0), at(s.x1, s.y1));
    }
    for (const OrbitMark& m : path_.marks) {
        const QPointF c = at(m.x, m.y);
        if (m.index == 0 || m.inCycle) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 3));
            p.drawEllipse(c, kRing, kRing);
            p.setPen(QPen(m.index == 0 ? Along(0, path_.length) : QColor(Qt::white), 1.5));
            p.drawEllipse(c, kRing, kRing);
        }
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(m.inCycle ? QColor(Qt::white) : Along(m.index, path_.length));
        p.drawEllipse(c, kDot, kDot);
    }
}

#include "moc_OrbitLayer.cpp"
