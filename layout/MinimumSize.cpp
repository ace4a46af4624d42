#include "MinimumSize.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Geometry.h"
#include "Init.h"
#include "PageControl.h"
#include "RadioGroup.h"
#include "StatusLine.h"
#include "Unit1.h"

namespace {

// A radio group shows its caption, then its items one under another.
int GroupHeightNeeded(const RadioGroup* g)
{
    int items = 0;
    for (int i = 0; g->Button(i); ++i)
        items += g->Button(i)->sizeHint().height();
    return g->fontMetrics().height() + 4 + items;
}

int RightOf(const QWidget* w) { return Left(w) + Width(w); }

} // namespace

// The layout gives frames of b = R(W/2) - 6 and a sketch box of p = H - b - 6 - status for a
// page of W x H. The rules below follow its placements: the row of buttons under the frames
// starts at b + 4, the radio groups and the manual-entry column under that row, the sketch
// box in the lower right corner.
QSize MinimumClientSize(TForm1* f)
{
    const int status = Height(f->StatusBar1);
    const int row = Height(f->Button1);

    // Button3 starts the second half of the row at b + 4, right of Button4; Button6 (and
    // Button7) right of the manual-entry column, which it faces at the same height.
    const int columnRight = std::max({RightOf(f->Label3), Left(f->Label3) + Width(f->Edit1),
                                      Left(f->Label3) + Width(f->Edit2), Left(f->Label3) + Width(f->draw)});
    const int leftRow = 2 + Width(f->Button1) + 2 + Width(f->Button2) + 2 + Width(f->Button4);
    const int bNeeded = std::max(leftRow + 2 - 4, columnRight + 2 - 4 - Width(f->Button3));

    // The sketch box holds the radio groups' height (p - 2 - row - 4) and must leave the
    // manual-entry column above the status line.
    const int groups = std::max(GroupHeightNeeded(f->RadioGroup1), GroupHeightNeeded(f->RadioGroup2));
    const int column = 4 + row + 2 + Height(f->Label3) + 2 + Height(f->Edit1) + 2 + Height(f->Edit2) + 2
                       + Height(f->draw);
    const int p = std::max(groups + 2 + row + 4, column - 6);

    // Right of the second half of the row lies the sketch box.
    const int secondRow = 4 + Width(f->Button3) + std::max({Width(f->Button5), Width(f->Button6), Width(f->Button7)});

    const QMargins around = f->PageControl1->contentsMargins();
    for (int W = 0; W < 100000; ++W) {
        const int b = HalfEven(W) - 6;
        if (b < bNeeded)
            continue;
        if (W - 2 - p < std::max(b + secondRow, columnRight) + 2)
            continue;
        const int H = p + b + 6 + status;
        return {W + around.left() + around.right(), H + around.top() + around.bottom()};
    }
    return {0, 0};
}
