#include "app/MinimumSize.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Unit1.h"
#include "toolkit/Geometry.h"
#include "toolkit/PageControl.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

int HalfEven(int w)
{
    const int q = w / 2;
    if (w % 2 == 0)
        return q;
    // w = 2q + 1 (w >= 0) or 2q - 1 (w < 0): the tie goes to whichever neighbour is even.
    const int lo = w > 0 ? q : q - 1;
    return lo % 2 == 0 ? lo : lo + 1;
}

namespace {

// A radio group shows its caption, then its items one under another inside its frame.
int GroupHeightNeeded(const RadioGroup* g)
{
    int items = 0;
    for (int i = 0; g->Button(i); ++i)
        items += g->Button(i)->sizeHint().height();
    return g->HeightFor(items);
}

int RightOf(const QWidget* w) { return Left(w) + Width(w); }

// What the explorer page needs: the least frame side b, the least height p of the strip under
// the frames (the sketch box's side), and the least room right of the sketch box's left edge.
struct PageNeeds {
    int frame = 0;
    int strip = 0;
    int rowRight = 0;     // the second half of the button row, from the frame's side
    int columnRight = 0;  // the manual-entry column's right edge
};

// The layout gives frames of b = R(W/2) - 6 and a sketch box of p = H - b - 6 - status for a
// page of W x H. The rules below follow its placements: the row of buttons under the frames
// starts at b + 4, the radio groups and the manual-entry column under that row, the sketch
// box in the lower right corner.
PageNeeds Needs(TForm1* f)
{
    const int row = Height(f->Button1);
    PageNeeds n;

    // Button3 starts the second half of the row at b + 4, right of Button4; Button6 (and
    // Button7) right of the manual-entry column, which it faces at the same height.
    n.columnRight = std::max({RightOf(f->Label3), Left(f->Label3) + Width(f->Edit1),
                              Left(f->Label3) + Width(f->Edit2), Left(f->Label3) + Width(f->draw)});
    const int leftRow = 2 + Width(f->Button1) + 2 + Width(f->Button2) + 2 + Width(f->Button4);
    n.frame = std::max(leftRow + 2 - 4, n.columnRight + 2 - 4 - Width(f->Button3));

    // The sketch box holds the radio groups' height (p - 2 - row - 4) and must leave the
    // manual-entry column above the status line.
    const int groups = std::max(GroupHeightNeeded(f->RadioGroup1), GroupHeightNeeded(f->RadioGroup2));
    const int column = 4 + row + 2 + Height(f->Label3) + 2 + Height(f->Edit1) + 2 + Height(f->Edit2) + 2
                       + Height(f->draw);
    n.strip = std::max(groups + 2 + row + 4, column - 6);

    // Right of the second half of the row lies the sketch box.
    n.rowRight = 4 + Width(f->Button3) + std::max({Width(f->Button5), Width(f->Button6), Width(f->Button7)});
    return n;
}

// The narrowest page width at which the controls fit side by side.
int SmallestPageWidth(const PageNeeds& n)
{
    for (int W = 0; W < 100000; ++W) {
        const int b = HalfEven(W) - 6;
        if (b < n.frame)
            continue;
        if (W - 2 - n.strip < std::max(b + n.rowRight, n.columnRight) + 2)
            continue;
        return W;
    }
    return 0;
}

} // namespace

QSize MinimumClientSize(TForm1* f)
{
    const PageNeeds n = Needs(f);
    const int W = SmallestPageWidth(n);
    const int b = HalfEven(W) - 6;
    const int H = n.strip + b + 6 + Height(f->StatusBar1);
    const QMargins around = f->PageControl1->contentsMargins();
    return {W + around.left() + around.right(), H + around.top() + around.bottom()};
}

int UsablePageWidth(TForm1* f, int pageHeight)
{
    const PageNeeds n = Needs(f);
    // The strip is p = H - b - 6 - status with b = R(W/2) - 6, so it holds the controls while
    // R(W/2) <= m = H - status - strip. R is monotonic: the widest such W is 2m, or 2m + 1
    // where that odd width's half rounds down to m (m even).
    const int m = pageHeight - Height(f->StatusBar1) - n.strip;
    const int widest = m < 0 ? 0 : (m % 2 == 0 ? 2 * m + 1 : 2 * m);
    return std::max(widest, SmallestPageWidth(n));
}

int UsablePageHeight(TForm1* f, int pageWidth)
{
    const PageNeeds n = Needs(f);
    // The sketch box's frame is p wide at W - 2 - p, with p = H - b - 6 - status and
    // b = R(W/2) - 6, so it stays right of the row and the column while
    // p <= W - 4 - max(b + rowRight, columnRight).
    const int b = HalfEven(pageWidth) - 6;
    const int widestSketch = pageWidth - 4 - std::max(b + n.rowRight, n.columnRight);
    return b + 6 + Height(f->StatusBar1) + std::max(widestSketch, n.strip);
}
