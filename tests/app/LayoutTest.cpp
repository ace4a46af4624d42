#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Init.h"
#include "app/MinimumSize.h"
#include "app/Unit1.h"
#include "tests/support/FakeDisplay.h"
#include "toolkit/Gauge.h"
#include "toolkit/Geometry.h"
#include "toolkit/PageControl.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

namespace {

// A window laid out for a screen, without the start-up renders.
class Layout : public testing::Test {
protected:
    void Build(QSize screen)
    {
        display_ = std::make_unique<FakeDisplay>(screen);
        form_ = std::make_unique<TForm1>(*display_);
        Form1 = form_.get();
        ArrangeForm();
    }
    void TearDown() override
    {
        Form1 = nullptr;
        form_.reset();
    }
    // The screen size whose explorer page is w x h.
    static QSize ScreenForPage(int w, int h)
    {
        return {w, h + kTabRow};
    }
    static constexpr int kTabRow = 24;

    std::unique_ptr<FakeDisplay> display_;
    std::unique_ptr<TForm1> form_;
};

struct Box {
    const char* name;
    int left, top, width, height;  // -1: not checked
};

}  // namespace

TEST_F(Layout, PlacesEveryControlForA1016By690Page)
{
    Build(ScreenForPage(1016, 690));
    TForm1* f = Form1;
    ASSERT_EQ(Width(f->TabSheet1), 1016);
    ASSERT_EQ(Height(f->TabSheet1), 690);
    const std::pair<QWidget*, Box> expected[] = {
        {f->Bevel1, {"Bevel1", 2, 2, 502, 502}},
        {f->Bevel2, {"Bevel2", 506, 2, 502, 502}},
        {f->Image1, {"Image1", 1, 3, 500, 500}},
        {f->Image2, {"Image2", 505, 3, 500, 500}},
        {f->Bevel3, {"Bevel3", 851, 506, 163, 163}},
        {f->PaintBox1, {"PaintBox1", 852, 507, 161, 161}},
        {f->RadioGroup3, {"RadioGroup3", 852, 507, 161, 161}},
        {f->Gauge1, {"Gauge1", 0, 671, 1016, 19}},
        {f->RadioGroup1, {"RadioGroup1", 7, 533, 74, 132}},
        {f->RadioGroup2, {"RadioGroup2", 88, 533, 177, 132}},
        {f->Button1, {"Button1", 2, 506, 75, 25}},
        {f->Button2, {"Button2", 79, 506, 75, 25}},
        {f->Button4, {"Button4", 156, 506, 75, 25}},
        {f->Button3, {"Button3", 506, 506, 75, 25}},
        {f->Button5, {"Button5", 581, 506, 75, 25}},
        {f->Label1, {"Label1", 1, 3, -1, -1}},
        {f->Label3, {"Label3", 267, 533, 102, -1}},
        {f->Button6, {"Button6", 581, 533, 132, 25}},
        {f->Button7, {"Button7", 581, 533, 132, 25}},
    };
    for (const auto& [w, b] : expected) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(Left(w), b.left);
        EXPECT_EQ(Top(w), b.top);
        if (b.width >= 0) {
            EXPECT_EQ(Width(w), b.width);
        }
        if (b.height >= 0) {
            EXPECT_EQ(Height(w), b.height);
        }
    }
    // The caption is one line of 13 pixels; the fields follow it.
    EXPECT_EQ(Height(f->Label3), 13);
    const std::pair<QWidget*, int> column[] = {{f->Edit1, 548}, {f->Edit2, 571}, {f->draw, 594}};
    for (const auto& [w, top] : column) {
        EXPECT_EQ(Left(w), 267);
        EXPECT_EQ(Top(w), top) << w->objectName().toStdString();
        EXPECT_EQ(Width(w), 102);
        EXPECT_EQ(Height(w), 21);
    }

    // The window covers the screen; the status line is docked to the page's bottom.
    EXPECT_EQ(Left(f), 0);
    EXPECT_EQ(Top(f), 0);
    EXPECT_EQ(Width(f), 1016);
    EXPECT_EQ(Height(f), 714);
    EXPECT_EQ(Height(f->StatusBar1), 19);
    EXPECT_EQ(Top(f->StatusBar1) + Height(f->StatusBar1), ClientHeight(f->TabSheet1));
}

TEST_F(Layout, HalvesRoundToEven)
{
    struct Case {
        int pageWidth, frame;
    };
    for (const Case c : {Case{1016, 502}, Case{1017, 502}, Case{1019, 504}, Case{1018, 503}}) {
        Build(ScreenForPage(c.pageWidth, 690));
        EXPECT_EQ(Width(Form1->Bevel1), c.frame) << c.pageWidth;
        EXPECT_EQ(Width(Form1->Bevel2), c.frame) << c.pageWidth;
        EXPECT_EQ(Width(Form1->Image1), c.frame - 2) << c.pageWidth;
        TearDown();
    }
    EXPECT_EQ(HalfEven(0), 0);
    EXPECT_EQ(HalfEven(-3), -2);
    EXPECT_EQ(HalfEven(-1), 0);
}

TEST_F(Layout, LeftColumnStaysWhereItIsOnEveryScreen)
{
    for (QSize s : {QSize(640, 480), QSize(1280, 1024), QSize(1920, 1080)}) {
        Build(s);
        EXPECT_EQ(Left(Form1->RadioGroup1), 7);
        EXPECT_EQ(Left(Form1->RadioGroup2), 88);
        for (QWidget* w : {static_cast<QWidget*>(Form1->Label3), static_cast<QWidget*>(Form1->Edit1),
                           static_cast<QWidget*>(Form1->Edit2), static_cast<QWidget*>(Form1->draw)})
            EXPECT_EQ(Left(w), 267) << w->objectName().toStdString();
        // On the smallest screen the column of fields still ends above the bottom strip.
        if (s == QSize(640, 480)) {
            EXPECT_LE(Top(Form1->draw) + Height(Form1->draw), Top(Form1->StatusBar1));
        }
        // Pictures are square and the same size.
        EXPECT_EQ(Form1->Image1->width(), Form1->Image1->height());
        EXPECT_EQ(Form1->Image1->size(), Form1->Image2->size());
        TearDown();
    }
}

TEST_F(Layout, SecondRunChangesNothing)
{
    Build({1280, 1024});
    std::vector<QRect> first;
    const auto children = Form1->TabSheet1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto* w : children)
        first.push_back(w->geometry());
    ArrangeForm();
    for (qsizetype i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->geometry(), first[i]) << children[i]->objectName().toStdString();
}

// Given a room wide for its height, the steps themselves bring the sketch box out negative;
// sizes are raised to 0. (The window is never given such a room: see the next test.)
TEST_F(Layout, NegativeSizesBecomeZero)
{
    Build({1600, 600});
    ArrangeFormIn(QRect(0, 0, 1600, 600));
    EXPECT_EQ(Width(Form1), 1600);
    EXPECT_EQ(Height(Form1->Bevel3), 0);
    EXPECT_EQ(Width(Form1->PaintBox1), 0);
    EXPECT_EQ(Height(Form1->RadioGroup1), 0);
    EXPECT_GT(Form1->Image1->height(), 0);
}

// The window takes the whole screen where the strip under the pictures holds the controls,
// and on a screen wide for its height the widest part of it whose strip still does, centred.
TEST_F(Layout, WindowTakesTheWidthItsHeightCanUse)
{
    struct Case {
        QSize screen;
        bool whole;
    };
    for (const Case c : {Case{{1024, 768}, true}, Case{{1280, 1024}, true}, Case{{640, 480}, true},
                         Case{{1366, 768}, false}, Case{{1920, 1080}, false}, Case{{1600, 600}, false}}) {
        SCOPED_TRACE(c.screen.width());
        Build(c.screen);
        EXPECT_EQ(Top(Form1), 0);
        EXPECT_EQ(Height(Form1), c.screen.height());
        if (c.whole) {
            EXPECT_EQ(QRect(Left(Form1), 0, Width(Form1), 0), QRect(0, 0, c.screen.width(), 0));
        } else {
            EXPECT_LT(Width(Form1), c.screen.width());
            EXPECT_EQ(Left(Form1), (c.screen.width() - Width(Form1)) / 2);
        }
        // The strip never falls below the smallest window's: the sketch box stays as large
        // (a screen smaller than that window gives what it has).
        if (c.screen.height() < MinimumClientSize(Form1).height()) {
            TearDown();
            continue;
        }
        const int smallestPage = MinimumClientSize(Form1).height() - kTabRow;
        const int smallestFrame = HalfEven(MinimumClientSize(Form1).width()) - 6;
        EXPECT_GE(Height(Form1->Bevel3), smallestPage - smallestFrame - 6 - 19) << Width(Form1);
        TearDown();
    }
}

// The window takes the whole screen where the sketch box fits beside the buttons, and on a
// screen tall for its width the tallest part of it, from the top, at which the box stays
// right of «Разрешение» (2 pixels apart, as at the smallest size) and of the C fields.
TEST_F(Layout, WindowTakesTheHeightItsWidthCanUse)
{
    struct Case {
        QSize screen;
        bool whole;
    };
    for (const Case c : {Case{{1024, 768}, true}, Case{{1280, 1024}, true}, Case{{640, 480}, true},
                         Case{{1080, 1920}, false}, Case{{768, 1024}, false}, Case{{1200, 1600}, false},
                         Case{{800, 800}, false}}) {
        SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()));
        Build(c.screen);
        EXPECT_EQ(QRect(Left(Form1), Top(Form1), Width(Form1), 0), QRect(0, 0, c.screen.width(), 0));
        const int rightOfRow = std::max(Left(Form1->Button6) + Width(Form1->Button6),
                                        Left(Form1->draw) + Width(Form1->draw));
        if (c.screen.width() >= MinimumClientSize(Form1).width()) {
            EXPECT_GE(Left(Form1->Bevel3), rightOfRow + 2);
        }
        if (c.whole) {
            EXPECT_EQ(Height(Form1), c.screen.height());
        } else {
            EXPECT_LT(Height(Form1), c.screen.height());
            EXPECT_EQ(Left(Form1->Bevel3), rightOfRow + 2);
            // One pixel taller and the box would come that much closer.
            EXPECT_EQ(Height(Form1->TabSheet1), UsablePageHeight(Form1, Width(Form1->TabSheet1)));
            ArrangeFormIn(QRect(0, 0, Width(Form1), Height(Form1) + 1));
            EXPECT_EQ(Left(Form1->Bevel3), rightOfRow + 1);
        }
        TearDown();
    }
}
