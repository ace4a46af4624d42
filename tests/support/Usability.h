#pragma once

// What a user needs of the explorer page at whatever size the window has: every control
// reachable and readable. Shared by the offscreen window tests and the probe that the tests
// under a real window manager drive.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Unit1.h"
#include "toolkit/Gauge.h"
#include "toolkit/PageControl.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

namespace usability {

inline std::string Name(const QWidget* w) { return w->objectName().toStdString(); }

// Controls of the explorer page that the layout lays over each other on purpose: a picture
// in its frame, the readout on the picture, the resolution list over the sketch, the two
// buttons that share a place, the gauge over the status line.
inline bool MeantToOverlap(const TForm1* f, const QWidget* a, const QWidget* b)
{
    const std::set<std::pair<const QWidget*, const QWidget*>> pairs = {
        {f->Image1, f->Bevel1},      {f->Image2, f->Bevel2},         {f->PaintBox1, f->Bevel3},
        {f->RadioGroup3, f->Bevel3}, {f->RadioGroup3, f->PaintBox1}, {f->Button6, f->Button7},
        {f->Gauge1, f->StatusBar1},
    };
    return a == f->Label1 || b == f->Label1 || pairs.count({a, b}) || pairs.count({b, a});
}

// Pairs of controls that cover each other, and radio buttons cut short or outside their group.
inline std::vector<std::string> Overlaps(const TForm1* f)
{
    std::vector<std::string> found;
    const auto children = f->TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < children.size(); ++i)
        for (qsizetype j = i + 1; j < children.size(); ++j)
            if (!MeantToOverlap(f, children[i], children[j])
                && children[i]->geometry().intersects(children[j]->geometry()))
                found.push_back(Name(children[i]) + " / " + Name(children[j]));
    for (RadioGroup* g : {f->RadioGroup1, f->RadioGroup2})
        for (int k = 0; g->Button(k); ++k) {
            const QWidget* b = g->Button(k);
            if (b->height() < b->sizeHint().height() || !g->rect().contains(b->geometry()))
                found.push_back(Name(g) + " item " + std::to_string(k) + " cut short");
        }
    return found;
}

// The inside of a group's frame as the group paints itself (its items left out): from the
// middle of the group outwards, the first painted row above and below, along a column right
// of the caption, and the first painted column either side. Empty when nothing is drawn.
inline QRect InsidePaintedFrame(RadioGroup* g)
{
    if (g->width() < 20 || g->height() < 20)
        return {};
    QImage paint(g->size(), QImage::Format_RGB32);
    paint.fill(g->palette().color(g->backgroundRole()));
    g->render(&paint, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const int x = g->width() - 10;  // clear of the rounded corners
    const int y = g->height() / 2;
    const QRgb ground = paint.pixel(x, y);
    const auto drawn = [&](int px, int py) { return paint.pixel(px, py) != ground; };
    int top = y, bottom = y, left = x, right = x;
    while (top > 0 && !drawn(x, top - 1))
        --top;
    while (bottom < g->height() - 1 && !drawn(x, bottom + 1))
        ++bottom;
    while (left > 0 && !drawn(left - 1, y))
        --left;
    while (right < g->width() - 1 && !drawn(right + 1, y))
        ++right;
    if (top == 0 || bottom == g->height() - 1 || left == 0 || right == g->width() - 1)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Items of the colour groups that do not sit inside their group's frame below its caption.
inline std::vector<std::string> GroupItemsOutsideTheirFrame(TForm1* f)
{
    std::vector<std::string> found;
    for (RadioGroup* g : {f->RadioGroup1, f->RadioGroup2}) {
        const QRect inside = InsidePaintedFrame(g);
        const QRect caption = g->CaptionRect();
        if (inside.isEmpty()) {
            found.push_back(Name(g) + " draws no frame");
            continue;
        }
        for (int k = 0; g->Button(k); ++k) {
            const QRect item = g->Button(k)->geometry();
            if (!inside.contains(item) || item.top() <= caption.bottom())
                found.push_back(Name(g) + " item " + std::to_string(k) + " at y " + std::to_string(item.top()) + "-"
                                + std::to_string(item.bottom()) + " not inside its frame (y "
                                + std::to_string(inside.top()) + "-" + std::to_string(inside.bottom())
                                + ") below its caption");
        }
    }
    return found;
}

// The sketch box and its frame: right of «Разрешение» (and of «Выполнить» in its place), below
// the pictures, over no other control.
inline std::vector<std::string> SketchInTheWay(const TForm1* f)
{
    std::vector<std::string> found;
    const QRect sketch = f->Bevel3->geometry();
    for (const QWidget* w : {static_cast<const QWidget*>(f->Button6), static_cast<const QWidget*>(f->Button7)})
        if (sketch.left() <= w->geometry().right())
            found.push_back("sketch box at x " + std::to_string(sketch.left()) + " not right of " + Name(w)
                            + ", which ends at " + std::to_string(w->geometry().right()));
    if (sketch.top() <= std::max(f->Bevel1->geometry().bottom(), f->Bevel2->geometry().bottom()))
        found.push_back("sketch box at y " + std::to_string(sketch.top()) + " not below the pictures");
    for (const QWidget* box : {static_cast<const QWidget*>(f->Bevel3), static_cast<const QWidget*>(f->PaintBox1)})
        for (const QWidget* w : f->TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != box && !MeantToOverlap(f, box, w) && box->geometry().intersects(w->geometry()))
                found.push_back(Name(box) + " over " + Name(w));
    return found;
}

// Everything a user could not reach or read on the explorer page; empty when all is well.
// Positions are logical pixels of the window's client area.
inline std::vector<std::string> Problems(TForm1* f)
{
    std::vector<std::string> found = Overlaps(f);
    for (const std::vector<std::string>& more : {SketchInTheWay(f), GroupItemsOutsideTheirFrame(f)})
        found.insert(found.end(), more.begin(), more.end());
    const auto inWindow = [f](const QWidget* w) { return QRect(w->mapTo(f, QPoint(0, 0)), w->size()); };
    // Every control lies wholly inside the client area and above the bottom strip.
    const int strip = std::min(inWindow(f->StatusBar1).top(), inWindow(f->Gauge1).top());
    if (!f->rect().contains(inWindow(f->StatusBar1)))
        found.push_back("StatusBar1 outside the window");
    for (QWidget* w : f->TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The readout has no size before the mouse first moves over the picture.
        if (w == f->StatusBar1 || w == f->Gauge1 || (w == f->Label1 && f->Label1->text().isEmpty()))
            continue;
        const QRect r = inWindow(w);
        if (r.isEmpty() || !f->rect().contains(r) || r.bottom() >= strip)
            found.push_back(Name(w) + " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                            + std::to_string(r.width()) + "x" + std::to_string(r.height())
                            + " not wholly inside the window above the status line");
    }
    // The fields for C, the draw button and the resolution button at their full size; the
    // fields and the resolution button shown (the draw button shows once both fields hold text).
    for (QWidget* w : {static_cast<QWidget*>(f->Edit1), static_cast<QWidget*>(f->Edit2),
                       static_cast<QWidget*>(f->draw), static_cast<QWidget*>(f->Button6)})
        if (w->height() < w->fontMetrics().height() || w->width() <= 0)
            found.push_back(Name(w) + " cut short");
    for (QWidget* w : {static_cast<QWidget*>(f->Edit1), static_cast<QWidget*>(f->Edit2),
                       static_cast<QWidget*>(f->Button6)})
        if (!w->isVisibleTo(f))
            found.push_back(Name(w) + " hidden");
    if (f->PaintBox1->width() < 100 || f->PaintBox1->height() < 100)
        found.push_back("sketch " + std::to_string(f->PaintBox1->width()) + " pixels, under 100");
    return found;
}

}  // namespace usability
