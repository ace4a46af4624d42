#pragma once

// What a user needs of the explorer page at whatever size the window has: every control
// reachable and readable. Shared by the offscreen window tests and the probe that the tests
// under a real window manager drive.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Gauge.h"
#include "PageControl.h"
#include "PaintBox.h"
#include "PictureSurface.h"
#include "RadioGroup.h"
#include "StatusLine.h"
#include "Unit1.h"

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

// Everything a user could not reach or read on the explorer page; empty when all is well.
// Positions are logical pixels of the window's client area.
inline std::vector<std::string> Problems(TForm1* f)
{
    std::vector<std::string> found = Overlaps(f);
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
