#include "app/Init.h"

#include <algorithm>
#include <limits>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/MinimumSize.h"
#include "app/Unit1.h"
#include "display/service/DisplayService.h"
#include "toolkit/Gauge.h"
#include "toolkit/Geometry.h"
#include "toolkit/PageControl.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

namespace {

constexpr int kAny = std::numeric_limits<int>::max();

void ArrangeSteps(TForm1* f, const QRect& room, int pageWidthLimit, int pageHeightLimit);

// The frame the window manager puts around the window, learnt before the window is sized so
// that the window with its frame covers the room and no more; and the window's least size.
QMargins PrepareWindow(TForm1* f)
{
    QMargins frame = f->Display().FrameExtents(f);
    if (frame.isNull() && f->isVisible()) {
        const QRect outer = f->frameGeometry();
        const QRect inner = f->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    SetFrameExtents(f, frame);
    // Smaller than this the controls would overlap; a desktop with less room still gets a
    // window that fits it.
    const QSize roomInside = f->Display().WorkArea().size().shrunkBy(frame);
    f->setMinimumSize(MinimumClientSize(f).boundedTo(roomInside.expandedTo(QSize(0, 0))));
    return frame;
}

} // namespace

// A room wider than the explorer page can use for its height (a 16:9 screen) would squeeze
// the strip under the pictures until the controls there overlap or vanish. The window then
// keeps the room's full height and takes the widest width whose strip still holds them,
// centred across the room (an odd pixel left over goes to the right).
// A room taller than the page can use for its width (a portrait monitor, a half-screen tile)
// would grow the strip, and with it the sketch box, until the box covers the buttons beside
// it. The window then keeps the room's full width and takes the tallest height at which the
// box stays clear of them, at the top of the room: the tab row stays where the title bar
// leads the eye, and the page's content starts where it starts on every other room. Other
// rooms are used whole.
QRect UsableRoom(TForm1* f, const QRect& room, const QMargins& frame)
{
    const QMargins around = f->PageControl1->contentsMargins();
    const QMargins outside = around + frame;
    const int pageHeight = room.height() - outside.top() - outside.bottom();
    const int width = UsablePageWidth(f, pageHeight) + outside.left() + outside.right();
    if (room.width() > width)
        return {room.left() + (room.width() - width) / 2, room.top(), width, room.height()};
    const int pageWidth = room.width() - outside.left() - outside.right();
    const int height = UsablePageHeight(f, pageWidth) + outside.top() + outside.bottom();
    if (room.height() > height)
        return {room.left(), room.top(), room.width(), height};
    return room;
}

void ArrangeForm()
{
    const QMargins frame = PrepareWindow(Form1);
    ArrangeSteps(Form1, UsableRoom(Form1, Form1->Display().WorkArea(), frame), kAny, kAny);
}

void ArrangeFormIn(const QRect& room)
{
    ArrangeSteps(Form1, room, kAny, kAny);
}

void ArrangeFormInPlace()
{
    TForm1* f = Form1;
    PrepareWindow(f);
    // A window made wider than its height can use (maximised on a wide monitor, or dragged)
    // keeps its size; the explorer page is laid out at the usable width, centred, and the rest
    // of the page control stays empty. A window made taller than its width can use (tiled to
    // half a screen, narrowed, maximised on a portrait monitor) likewise keeps its size; the
    // page is laid out at the usable height, at the top, and the rest below stays empty. The
    // theory and About pages keep the whole window.
    const QMargins around = f->PageControl1->contentsMargins();
    const int pageWidth = f->width() - around.left() - around.right();
    const int pageHeight = f->height() - around.top() - around.bottom();
    const int widthLimit = UsablePageWidth(f, pageHeight);
    ArrangeSteps(f, QRect(Left(f), Top(f), Width(f), Height(f)), widthLimit,
                 UsablePageHeight(f, std::min(pageWidth, widthLimit)));
}

namespace {

// Every assignment takes effect at once and later ones read values back as they now
// stand, so the order below is part of the result. The room takes the place of the screen;
// the explorer page is held to the limits, centred across the page control and at its top.
void ArrangeSteps(TForm1* f, const QRect& room, int pageWidthLimit, int pageHeightLimit)
{
    // Window and pages.
    SetTop(f, room.top());
    SetLeft(f, room.left());
    SetHeight(f, room.height());
    SetWidth(f, room.width());
    f->PageControl1->repaint();
    SetWidth(f->TabSheet1, ClientWidth(f->PageControl1));
    SetHeight(f->TabSheet1, ClientHeight(f->PageControl1));
    SetWidth(f->TabSheet2, ClientWidth(f->PageControl1));
    SetHeight(f->TabSheet2, ClientHeight(f->PageControl1));
    SetWidth(f->TabSheet3, ClientWidth(f->PageControl1));
    SetHeight(f->TabSheet3, ClientHeight(f->PageControl1));
    if (Width(f->TabSheet1) > pageWidthLimit)
        SetWidth(f->TabSheet1, pageWidthLimit);
    SetLeft(f->TabSheet1, (ClientWidth(f->PageControl1) - Width(f->TabSheet1)) / 2);
    if (Height(f->TabSheet1) > pageHeightLimit)
        SetHeight(f->TabSheet1, pageHeightLimit);

    const auto W = [f] { return Width(f->TabSheet1); };
    const auto H = [f] { return Height(f->TabSheet1); };

    // Frames, pictures and the sketch box.
    SetWidth(f->Bevel1, HalfEven(W()) - 6);
    SetHeight(f->Bevel1, Width(f->Bevel1));
    SetHeight(f->Image1, Height(f->Bevel1) - 2);
    SetWidth(f->Image1, Height(f->Image1));
    SetWidth(f->Bevel2, HalfEven(W()) - 6);
    SetHeight(f->Bevel2, Width(f->Bevel1));
    SetHeight(f->Image2, Height(f->Bevel2) - 2);
    SetWidth(f->Image2, Height(f->Image2));
    SetHeight(f->Bevel3, H() - Height(f->Bevel2) - 6 - Height(f->StatusBar1));
    SetWidth(f->Bevel3, Height(f->Bevel3));
    SetHeight(f->PaintBox1, Height(f->Bevel3) - 2);
    SetWidth(f->PaintBox1, Height(f->PaintBox1));

    SetTop(f->Bevel1, 2);
    SetLeft(f->Bevel1, 2);
    SetTop(f->Image1, Top(f->Bevel1) + 1);
    SetLeft(f->Image1, Left(f->Bevel1) - 1);
    SetTop(f->Bevel2, 2);
    SetLeft(f->Bevel2, Height(f->Bevel1) + 4);
    SetTop(f->Image2, Top(f->Bevel2) + 1);
    SetLeft(f->Image2, Left(f->Bevel2) - 1);
    SetTop(f->Bevel3, H() - Height(f->Bevel3) - 2 - Height(f->StatusBar1));
    SetLeft(f->Bevel3, W() - 2 - Width(f->Bevel3));
    SetTop(f->PaintBox1, Top(f->Bevel3) + 1);
    SetLeft(f->PaintBox1, Left(f->Bevel3) + 1);

    // Gauge, resolution list, radio-group heights.
    SetHeight(f->Gauge1, Height(f->StatusBar1));
    SetWidth(f->Gauge1, W());
    SetTop(f->Gauge1, H() - Height(f->Gauge1));
    SetLeft(f->Gauge1, 0);
    SetHeight(f->RadioGroup3, Height(f->PaintBox1));
    SetWidth(f->RadioGroup3, Width(f->PaintBox1));
    SetTop(f->RadioGroup3, Top(f->PaintBox1));
    SetLeft(f->RadioGroup3, Left(f->PaintBox1));
    SetHeight(f->RadioGroup1, Height(f->PaintBox1) - Height(f->Button1) - 4);
    SetHeight(f->RadioGroup2, Height(f->RadioGroup1));

    // Buttons, label and the manual-entry column.
    SetTop(f->Button1, Height(f->Bevel1) + Top(f->Bevel1) + 2);
    SetLeft(f->Button1, Left(f->Bevel1));
    SetTop(f->Label1, Top(f->Image1));
    SetLeft(f->Label1, Left(f->Image1));
    SetTop(f->Button2, Top(f->Button1));
    SetTop(f->Button3, Top(f->Button1));
    SetTop(f->Button4, Top(f->Button1));
    SetTop(f->Button5, Top(f->Button1));
    SetLeft(f->Button2, Left(f->Button1) + Width(f->Button1) + 2);
    SetLeft(f->Button4, Left(f->Button2) + Width(f->Button2) + 2);
    SetLeft(f->Button3, Left(f->Bevel2));
    SetLeft(f->Button5, Left(f->Button3) + Width(f->Button3));
    SetTop(f->RadioGroup1, Top(f->Button1) + Height(f->Button1) + 2);
    SetTop(f->RadioGroup2, Top(f->RadioGroup1));
    SetTop(f->Label3, Top(f->Button1) + Height(f->Button1) + 2);
    SetLeft(f->Label3, Left(f->RadioGroup2) + Width(f->RadioGroup2) + 2);
    SetTop(f->Edit1, Top(f->Label3) + Height(f->Label3) + 2);
    SetTop(f->Edit2, Top(f->Edit1) + Height(f->Edit1) + 2);
    SetLeft(f->Edit1, Left(f->Label3));
    SetLeft(f->Edit2, Left(f->Edit1));
    SetTop(f->draw, Top(f->Edit2) + Height(f->Edit2) + 2);
    SetLeft(f->draw, Left(f->Edit1));
    SetTop(f->Button6, Top(f->Button5) + Height(f->Button5) + 2);
    SetLeft(f->Button6, Left(f->Button5));
    SetTop(f->Button7, Top(f->Button6));
    SetLeft(f->Button7, Left(f->Button6));
}

} // namespace
