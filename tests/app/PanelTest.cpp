// The resolution panel on a window over a display the test controls: which controls show in
// each state, what is pre-selected, what a switch does to the window and the pictures, and
// what closing the window sets the display to.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "app/Unit1.h"
#include "display/service/Resolution.h"
#include "tests/support/FakeDisplay.h"
#include "toolkit/Gauge.h"
#include "toolkit/Geometry.h"
#include "toolkit/PaintBox.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

namespace {

using Sizes = std::set<std::pair<int, int>>;

const Sizes AllEight = {{640, 480}, {800, 600}, {960, 720}, {1024, 768},
                        {1152, 864}, {1280, 720}, {1280, 960}, {1280, 1024}};
const QStringList AllEightItems = {"640 X 480",  "800 X 600",  "960 X 720",  "1024 X 768",
                                   "1152 X 864", "1280 X 720", "1280 X 960", "1280 X 1024"};

// What the four controls of the panel show.
struct PanelView {
    bool button6Visible;
    QString button6Caption;
    bool button7Visible;
    bool listVisible;
    bool paintBoxVisible;

    friend bool operator==(const PanelView&, const PanelView&) = default;
};

void PrintTo(const PanelView& v, std::ostream* out)
{
    *out << "{Button6 " << (v.button6Visible ? "shown" : "hidden") << " \"" << v.button6Caption.toStdString()
         << "\", Button7 " << (v.button7Visible ? "shown" : "hidden") << ", list "
         << (v.listVisible ? "shown" : "hidden") << ", PaintBox1 " << (v.paintBoxVisible ? "shown" : "hidden") << "}";
}

const PanelView Closed{true, "Разрешение", false, false, true};
const PanelView OpenSameWidth{true, "Закрыть", false, true, false};
const PanelView OpenOtherWidth{false, "Закрыть", true, true, false};

class Panel : public testing::Test {
protected:
    void TearDown() override
    {
        if (Form1) {
            Form1->close();
            delete Form1;
            Form1 = nullptr;
        }
    }
    void Start(QSize screen, Sizes accepted)
    {
        display_ = std::make_unique<FakeDisplay>(screen, std::move(accepted));
        TForm1::Create(*display_);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    static TForm1* f() { return Form1; }
    static PanelView View()
    {
        return {f()->Button6->isVisible(), f()->Button6->text(), f()->Button7->isVisible(),
                f()->RadioGroup3->isVisible(), f()->PaintBox1->isVisible()};
    }
    // A user can press only what is shown.
    static void Click(QPushButton* button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is hidden";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void Choose(int index)
    {
        QRadioButton* item = f()->RadioGroup3->Button(index);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        // Where a user clicks an item: on its circle or its text.
        QStyleOptionButton option;
        option.initFrom(item);
        option.text = item->text();
        const QRect clickable = item->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, item);
        QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, clickable.center());
    }

    std::unique_ptr<FakeDisplay> display_;
};

// A session that cannot switch (Wayland, Xwayland) gives an empty catalogue: «Разрешение»
// cannot be pressed, and its hint says why, instead of opening a list with nothing in it.
TEST_F(Panel, EmptyCatalogueDisablesTheButtonAndSaysWhy)
{
    Start({800, 600}, {});
    EXPECT_EQ(View(), Closed);
    EXPECT_FALSE(f()->Button6->isEnabled());
    EXPECT_EQ(f()->Button6->toolTip(), QStringLiteral("В этом сеансе нельзя менять разрешение экрана"));
    QTest::mouseClick(f()->Button6, Qt::LeftButton);
    EXPECT_EQ(View(), Closed);
    EXPECT_TRUE(display_->switches.empty());
}

// A display that accepts a switch and keeps its size: the window stays as it was, the status
// line says so, and nothing is left to put back at the end.
TEST_F(Panel, ASwitchTheScreenDoesNotShowIsReportedAndChangesNothing)
{
    Start({800, 600}, AllEight);
    display_->showsSwitches = false;
    EXPECT_TRUE(f()->Button6->isEnabled());
    const QRect window(Left(f()), Top(f()), Width(f()), Height(f()));
    const int side = f()->Image1->width();
    Click(f()->Button6);
    Choose(3);
    Click(f()->Button7);
    EXPECT_EQ(View(), Closed);
    EXPECT_EQ(f()->StatusBar1->SimpleText(), QStringLiteral("Не удалось установить разрешение 1024 X 768"));
    EXPECT_EQ(QRect(Left(f()), Top(f()), Width(f()), Height(f())), window);
    EXPECT_EQ(f()->Image1->width(), side);
    // The display was told to leave what it recorded at once; closing asks nothing more of it.
    const std::vector<std::pair<int, int>> atTheSwitch = {{1024, 768}, {800, 600}};
    EXPECT_EQ(display_->switches, atTheSwitch);
    Form1->close();
    EXPECT_EQ(display_->switches, atTheSwitch);
}

struct OpeningCase {
    const char* name;
    QSize screen;
    int preselected;
    PanelView view;
};

class PanelOpening : public Panel, public testing::WithParamInterface<OpeningCase> {};

TEST_P(PanelOpening, PreselectsTheFirstModeOfTheScreensWidth)
{
    const OpeningCase& c = GetParam();
    Start(c.screen, AllEight);
    Click(f()->Button6);
    EXPECT_EQ(f()->RadioGroup3->Items(), AllEightItems);
    EXPECT_EQ(f()->RadioGroup3->ItemIndex(), c.preselected);
    EXPECT_EQ(View(), c.view);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PanelOpening,
    testing::Values(OpeningCase{"width_in_list", {800, 600}, 1, OpenSameWidth},
                    // Heights are not compared: the first 1280-wide mode wins.
                    OpeningCase{"first_of_its_width", {1280, 1024}, 5, OpenSameWidth},
                    OpeningCase{"no_such_width", {1366, 768}, -1, OpenSameWidth}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Panel, ChoosingAnotherWidthSwapsTheButtonsAndBack)
{
    Start({800, 600}, AllEight);
    Click(f()->Button6);
    // (item chosen, panel afterwards)
    const std::vector<std::pair<int, PanelView>> steps = {
        {3, OpenOtherWidth}, {0, OpenOtherWidth}, {1, OpenSameWidth}, {7, OpenOtherWidth}, {1, OpenSameWidth}};
    for (const auto& [item, view] : steps) {
        Choose(item);
        EXPECT_EQ(f()->RadioGroup3->ItemIndex(), item);
        EXPECT_EQ(View(), view) << "after choosing item " << item;
    }
    Click(f()->Button6);
    EXPECT_EQ(View(), Closed);
    EXPECT_TRUE(display_->switches.empty());
}

TEST_F(Panel, WithNoModeOfTheScreensWidthOnlyApplyingLeaves)
{
    Start({1366, 768}, AllEight);
    Click(f()->Button6);
    Choose(1);
    EXPECT_EQ(View(), OpenOtherWidth);
    Choose(3);
    EXPECT_EQ(View(), OpenOtherWidth);
    Click(f()->Button7);
    EXPECT_EQ(View(), Closed);
    EXPECT_EQ(display_->ScreenSize(), QSize(1024, 768));
}

// On a 16:9 laptop the screen's own mode is in the list, last: the user switches to
// 1024 x 768 and back to 1366 x 768 without closing the program, and the window fits each.
TEST_F(Panel, TheScreensOwnModeIsOfferedAndSwitchingBackWorks)
{
    Sizes accepted = AllEight;
    accepted.insert({1366, 768});
    Start({1366, 768}, accepted);
    Click(f()->Button6);
    EXPECT_EQ(f()->RadioGroup3->Items(), AllEightItems + QStringList{"1366 X 768"});
    EXPECT_EQ(f()->RadioGroup3->ItemIndex(), 8);
    EXPECT_EQ(View(), OpenSameWidth);

    Choose(3);
    Click(f()->Button7);
    EXPECT_EQ(display_->ScreenSize(), QSize(1024, 768));
    EXPECT_EQ(QRect(Left(f()), Top(f()), Width(f()), Height(f())), QRect(0, 0, 1024, 768));
    const int sideAt1024 = f()->Image1->width();

    Click(f()->Button6);
    EXPECT_EQ(f()->RadioGroup3->ItemIndex(), 3);
    Choose(8);
    EXPECT_EQ(View(), OpenOtherWidth);
    Click(f()->Button7);
    EXPECT_EQ(View(), Closed);
    EXPECT_EQ(display_->switches, (std::vector<std::pair<int, int>>{{1024, 768}, {1366, 768}}));
    EXPECT_EQ(display_->ScreenSize(), QSize(1366, 768));
    // The window takes the screen's height again and the width that height can use,
    // centred, and the pictures are drawn at their new size.
    EXPECT_EQ(Top(f()), 0);
    EXPECT_EQ(Height(f()), 768);
    EXPECT_LE(std::abs(2 * Left(f()) + Width(f()) - 1366), 1);
    EXPECT_GT(f()->Image1->width(), sideAt1024);
    EXPECT_EQ(f()->State().PointGrid.Columns(), f()->Image1->width() + 1);
}

TEST_F(Panel, ApplyingFitsTheWindowAndRendersTheSameViewsAtTheNewSize)
{
    Start({800, 600}, AllEight);
    kestrane::ExplorerState& state = f()->State();
    // Zoom both pictures first, so a render that moved its view would show.
    state.ApplyZoom = true;
    state.ManZoomCell = 5;
    f()->ManFill();
    state.JulZoomCell = 1;
    f()->JullFill();
    const kestrane::ViewWindow man = state.ManWindow();
    const kestrane::ViewWindow jul = state.JulWindow();
    ASSERT_NE(man, kestrane::kMandelDefaultWindow);
    ASSERT_NE(jul, kestrane::kJuliaDefaultWindow);
    const int oldSide = f()->Image1->width();

    Click(f()->Button6);
    Choose(3);
    Click(f()->Button7);

    EXPECT_EQ(display_->switches, (std::vector<std::pair<int, int>>{{1024, 768}}));
    EXPECT_EQ(Width(f()), 1024);
    EXPECT_EQ(Height(f()), 768);
    EXPECT_EQ(Left(f()), 0);
    EXPECT_EQ(Top(f()), 0);
    EXPECT_GT(f()->Image1->width(), oldSide);

    EXPECT_EQ(state.ManWindow(), man);
    EXPECT_EQ(state.JulWindow(), jul);
    EXPECT_EQ(state.ManZoomCell, 0);
    EXPECT_EQ(state.JulZoomCell, 0);
    EXPECT_TRUE(state.ApplyZoom);
    // The Mandelbrot render left its grid at the new size, corner to corner over the same view.
    const int side = f()->Image1->width();
    ASSERT_EQ(state.PointGrid.Columns(), side + 1);
    ASSERT_EQ(state.PointGrid.Rows(), f()->Image1->height() + 1);
    EXPECT_EQ(state.PointGrid.At(0, 0).Re, man.ReMin);
    EXPECT_EQ(state.PointGrid.At(0, 0).Im, man.ImMin);
    EXPECT_EQ(state.PointGrid.At(side, f()->Image1->height()).Re, man.ReMax);
    EXPECT_EQ(state.PointGrid.At(side, f()->Image1->height()).Im, man.ImMax);
    // Both renders ran one gauge from 0 to its end, and the status line is back.
    EXPECT_EQ(f()->Gauge1->Progress(), f()->Gauge1->MaxValue());
    EXPECT_TRUE(f()->StatusBar1->isVisible());

    EXPECT_EQ(View(), Closed);
    Click(f()->Button6);
    EXPECT_EQ(f()->RadioGroup3->ItemIndex(), 3);
    EXPECT_EQ(View(), OpenSameWidth);
}

struct CloseCase {
    const char* name;
    int applied;  // item applied before closing, -1 none
    std::vector<std::pair<int, int>> switches;
};

class PanelClose : public Panel, public testing::WithParamInterface<CloseCase> {};

TEST_P(PanelClose, ClosingTheWindowLeavesTheStartUpSizeAndReleasesTheGrid)
{
    const CloseCase& c = GetParam();
    Start({800, 600}, AllEight);
    if (c.applied >= 0) {
        Click(f()->Button6);
        Choose(c.applied);
        Click(f()->Button7);
    }
    ASSERT_FALSE(f()->State().PointGrid.Empty());
    Form1->close();
    EXPECT_EQ(display_->switches, c.switches);
    EXPECT_EQ(display_->ScreenSize(), QSize(800, 600));
    EXPECT_TRUE(f()->State().PointGrid.Empty());
    EXPECT_EQ(f()->Resol, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PanelClose,
    // Without a switch the display is left alone.
    testing::Values(CloseCase{"nothing_applied", -1, {}},
                    CloseCase{"after_a_switch", 3, {{1024, 768}, {800, 600}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
