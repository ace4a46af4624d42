// The window on a desktop: panels take part of the screen, the window manager adds a frame,
// and the window's size changes after start-up. Offscreen, with a display that says so.
#include "tests/support/WindowFixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Init.h"
#include "app/MinimumSize.h"
#include "tests/support/Usability.h"
#include "toolkit/Geometry.h"
#include "toolkit/PageControl.h"

namespace {

struct Room {
    const char* name;
    QRect workArea;
    QMargins frame;
};

// The explorer page's size inside a client area of that size.
QSize PageFor(QSize client)
{
    const QMargins m = Form1->PageControl1->contentsMargins();
    return client.shrunkBy(m);
}

int PictureSideFor(QSize client) { return HalfEven(PageFor(client).width()) - 8; }

std::vector<std::string> Overlaps() { return usability::Overlaps(Form1); }

class Desktop : public Window {
protected:
    void SetUp() override {}

    void StartOn(const Room& room, QSize screen = {1280, 1024})
    {
        display_ = std::make_unique<FakeDisplay>(screen);
        display_->workArea = room.workArea;
        display_->frame = room.frame;
        TForm1::Create(*display_);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }
};

} // namespace

// The window with its frame covers the work area, at the area's origin; the page and the
// pictures follow the client area that is left inside the frame.
TEST_F(Desktop, WindowWithItsFrameCoversTheWorkArea)
{
    // Qt's offscreen platform keeps a client area 2 pixels from the screen's edge, as if it
    // had a frame of its own; the frames here are at least that wide.
    const Room rooms[] = {
        {"panel at the right", QRect(0, 0, 1200, 1024), QMargins(2, 24, 2, 2)},
        {"panel at the bottom", QRect(0, 0, 1280, 1000), QMargins(2, 22, 2, 5)},
        {"panel at the top", QRect(0, 30, 1024, 738), QMargins(4, 24, 4, 4)},
        {"panel at the left", QRect(48, 0, 1232, 1024), QMargins(3, 20, 3, 3)},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        StartOn(room);
        EXPECT_EQ(QRect(Left(f()), Top(f()), Width(f()), Height(f())), room.workArea);
        const QSize client = room.workArea.size().shrunkBy(room.frame);
        EXPECT_EQ(f()->size(), client);
        EXPECT_EQ(QSize(Width(f()->TabSheet1), Height(f()->TabSheet1)), PageFor(client));
        EXPECT_EQ(f()->Image1->width(), PictureSideFor(client));
        EXPECT_EQ(f()->Image2->size(), f()->Image1->size());
        // The status line and the gauge lie at the bottom of the client area.
        const QRect status(f()->StatusBar1->mapTo(f(), QPoint(0, 0)), f()->StatusBar1->size());
        EXPECT_TRUE(f()->rect().contains(status));
        // Inside the page's 1-pixel border.
        EXPECT_EQ(status.bottom(), f()->rect().bottom() - 1);
        EXPECT_EQ(f()->Gauge1->width(), PageFor(client).width());
        TearDown();
    }
}

// The window manager or the user gives the window another size: once it has settled, the
// layout follows it and both pictures are drawn again in the views they showed, with the
// same C.
TEST_F(Desktop, LayoutFollowsASettledResizeKeepingViewsAndC)
{
    StartOn({"panel", QRect(0, 0, 1280, 1000), QMargins(1, 22, 1, 5)});
    QTest::mouseClick(f()->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    const double cre = S().CRe;
    const double cim = S().CIm;
    const auto man = S().ManWindow();
    const auto jul = S().JulWindow();
    const bool applyZoom = S().ApplyZoom;

    for (const QSize client : {QSize(900, 700), QSize(1278, 973), QSize(1000, 600)}) {
        SCOPED_TRACE(client.width());
        f()->resize(client);
        const int side = PictureSideFor(client);
        QTRY_COMPARE_WITH_TIMEOUT(f()->Image1->width(), side, 10000);
        EXPECT_EQ(f()->size(), client);
        EXPECT_EQ(f()->Image2->width(), side);
        // Rendered again at the new size: the grid of points has the new width.
        QTRY_COMPARE_WITH_TIMEOUT(S().PointGrid.Columns(), side + 1, 10000);
        EXPECT_EQ(S().CRe, cre);
        EXPECT_EQ(S().CIm, cim);
        EXPECT_EQ(S().ManWindow(), man);
        EXPECT_EQ(S().JulWindow(), jul);
        EXPECT_EQ(S().ApplyZoom, applyZoom);
        EXPECT_TRUE(f()->StatusBar1->isVisible());
        const QRect status(f()->StatusBar1->mapTo(f(), QPoint(0, 0)), f()->StatusBar1->size());
        EXPECT_EQ(status.bottom(), f()->rect().bottom() - 1);
    }
}

// Following a size that the layout itself made changes nothing and renders nothing, so the
// window's own resizes cannot start a loop.
TEST_F(Desktop, FollowingTheLayoutsOwnSizeRendersNothing)
{
    StartOn({"panel", QRect(0, 0, 1024, 740), QMargins(1, 22, 1, 5)});
    const QRect before = f()->geometry();
    const auto* grid = &S().PointGrid.At(0, 0);
    f()->Gauge1->SetProgress(7);
    f()->FormResize();
    EXPECT_EQ(f()->geometry(), before);
    EXPECT_EQ(&S().PointGrid.At(0, 0), grid);
    EXPECT_EQ(f()->Gauge1->Progress(), 7);
}

// At its minimum size no two controls cover each other and every radio button is whole; the
// window cannot be made smaller, unless the desktop itself has less room.
TEST_F(Desktop, MinimumSizeKeepsControlsApart)
{
    StartOn({"large", QRect(0, 0, 1920, 1080), QMargins()}, {1920, 1080});
    const QSize minimum = MinimumClientSize(f());
    EXPECT_EQ(f()->minimumSize(), minimum);
    for (const QSize client : {minimum, QSize(900, 700), QSize(1278, 973), QSize(1600, 1200)}) {
        SCOPED_TRACE(client.width());
        f()->resize(client);
        ArrangeFormInPlace();
        EXPECT_EQ(f()->size(), client);
        EXPECT_EQ(Overlaps(), std::vector<std::string>{});
    }
    f()->resize(minimum - QSize(50, 50));
    EXPECT_EQ(f()->size(), minimum);
    TearDown();

    StartOn({"small screen", QRect(0, 0, 640, 480), QMargins()}, {640, 480});
    EXPECT_EQ(f()->minimumSize(), minimum.boundedTo(QSize(640, 480)));
    EXPECT_EQ(f()->size(), QSize(640, 480));
}

// A room wide for its height (16:9 laptops and monitors): the window keeps the room's height
// and takes the widest width whose strip under the pictures still holds the controls, centred
// across the room. Made wider by the user or the window manager, it keeps the explorer page
// at that width, centred, and the rest empty. Either way every control stays reachable.
TEST_F(Desktop, WideRoomsKeepEveryControlUsable)
{
    const Room rooms[] = {
        {"1366x768 with a 30-pixel bottom panel", QRect(0, 0, 1366, 738), QMargins(2, 24, 2, 4)},
        {"1920x1080", QRect(0, 0, 1920, 1080), QMargins(2, 24, 2, 2)},
        {"2560x1080 with a panel at the left", QRect(48, 0, 2512, 1080), QMargins(3, 20, 3, 3)},
        {"3840x1080, two monitors' width", QRect(0, 0, 3840, 1080), QMargins(2, 24, 2, 2)},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        StartOn(room, room.workArea.size() + QSize(room.workArea.left(), 30));
        const QRect outer(Left(f()), Top(f()), Width(f()), Height(f()));
        EXPECT_EQ(outer.top(), room.workArea.top());
        EXPECT_EQ(outer.height(), room.workArea.height());
        EXPECT_LT(outer.width(), room.workArea.width());
        // Centred; an odd pixel goes to the right.
        const int leftGap = outer.left() - room.workArea.left();
        const int rightGap = room.workArea.right() - outer.right();
        EXPECT_TRUE(rightGap == leftGap || rightGap == leftGap + 1) << leftGap << " / " << rightGap;
        EXPECT_EQ(Width(f()->TabSheet1), PageFor(f()->size()).width());
        EXPECT_EQ(usability::Problems(f()), std::vector<std::string>{});

        // Maximised: the window takes the whole room, the explorer page keeps its width.
        const int page = Width(f()->TabSheet1);
        f()->resize(room.workArea.size().shrunkBy(room.frame));
        f()->FormResize();
        EXPECT_EQ(f()->width(), room.workArea.width() - room.frame.left() - room.frame.right());
        EXPECT_EQ(Width(f()->TabSheet1), page);
        const int pageLeft = f()->TabSheet1->mapTo(f(), QPoint(0, 0)).x();
        EXPECT_LE(std::abs(pageLeft - (f()->width() - 1 - (pageLeft + page - 1))), 1) << pageLeft;
        EXPECT_EQ(usability::Problems(f()), std::vector<std::string>{});
        TearDown();
    }
}

// A room tall for its width (a portrait monitor, a half-screen tile, a window made narrow):
// the sketch box, as high as the strip under the pictures, would spread left over the Julia
// picture's buttons, «Разрешение» and the colour groups. The page is laid out at the tallest
// height at which it does not, at the top, the rest left empty: at start-up the window takes
// that height of the room, and a window given more keeps its size.
TEST_F(Desktop, TallRoomsKeepEveryControlUsable)
{
    struct TallRoom {
        Room room;
        QSize screen;
        QSize userClient;  // given by the user or the window manager after start-up; empty: none
    };
    const TallRoom rooms[] = {
        {{"portrait 1080x1920 with a 30-pixel bottom panel", QRect(0, 0, 1080, 1890), QMargins(2, 24, 2, 4)},
         {1080, 1920},
         {}},
        {{"1366x768 laptop, half the screen", QRect(0, 0, 1366, 738), QMargins(2, 24, 2, 4)}, {1366, 768}, {683, 713}},
        {{"1366x768 laptop, narrowed", QRect(0, 0, 1366, 738), QMargins(2, 24, 2, 4)}, {1366, 768}, {781, 713}},
        {{"1920x1080, half-screen tile", QRect(0, 0, 1920, 1080), QMargins(2, 24, 2, 2)}, {1920, 1080}, {950, 1046}},
    };
    for (const TallRoom& t : rooms) {
        SCOPED_TRACE(t.room.name);
        StartOn(t.room, t.screen);
        if (t.userClient.isEmpty()) {
            // The room's width, the height that width can use, at the top of the room.
            const QRect outer(Left(f()), Top(f()), Width(f()), Height(f()));
            EXPECT_EQ(outer.topLeft(), t.room.workArea.topLeft());
            EXPECT_EQ(outer.width(), t.room.workArea.width());
            EXPECT_LT(outer.height(), t.room.workArea.height());
            EXPECT_EQ(QSize(Width(f()->TabSheet1), Height(f()->TabSheet1)), PageFor(f()->size()));
        } else {
            f()->resize(t.userClient);
            f()->FormResize();
            // At most the window's least size larger than asked.
            EXPECT_EQ(f()->size(), t.userClient.expandedTo(f()->minimumSize()));
            const QSize page = PageFor(f()->size());
            EXPECT_EQ(Width(f()->TabSheet1), page.width());
            EXPECT_LT(Height(f()->TabSheet1), page.height());
            EXPECT_EQ(f()->TabSheet1->mapTo(f(), QPoint(0, 0)).y(), f()->PageControl1->contentsRect().top());
        }
        // Laid out at the tallest height: the sketch box's frame stands 2 pixels right of
        // «Разрешение», or of the manual-entry column where that reaches further.
        const int clearOf = std::max(Left(f()->Button6) + Width(f()->Button6), Left(f()->draw) + Width(f()->draw));
        EXPECT_EQ(Left(f()->Bevel3), clearOf + 2);
        // The status line closes the page, right under the strip.
        EXPECT_EQ(Top(f()->StatusBar1) + Height(f()->StatusBar1), ClientHeight(f()->TabSheet1));
        EXPECT_EQ(usability::Problems(f()), std::vector<std::string>{});
        TearDown();
    }
}
