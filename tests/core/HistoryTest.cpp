#include <gtest/gtest.h>

#include "core/History.h"

using namespace kestrane;

namespace {

Visit At(double cre)
{
    Visit v;
    v.place.CRe = cre;
    return v;
}

}  // namespace

TEST(History, BackAndForwardWalkThePlacesAndStopAtTheEnds)
{
    History h(At(0));
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_FALSE(h.CanGoForward());
    h.Reach(At(1));
    h.Reach(At(2));
    EXPECT_EQ(h.Back().place.CRe, 1);
    EXPECT_EQ(h.Back().place.CRe, 0);
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_EQ(h.Back().place.CRe, 0);  // stays at the oldest
    EXPECT_EQ(h.Forward().place.CRe, 1);
    EXPECT_EQ(h.Forward().place.CRe, 2);
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Forward().place.CRe, 2);
}

TEST(History, ANewPlaceAfterGoingBackDropsThePlacesAhead)
{
    History h(At(0));
    h.Reach(At(1));
    h.Reach(At(2));
    h.Back();
    h.Back();
    h.Reach(At(5));
    EXPECT_EQ(h.Size(), 2u);
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Back().place.CRe, 0);
}

TEST(History, TheSamePlaceAgainAddsNothingAndKeepsThePlacesAhead)
{
    History h(At(0));
    h.Reach(At(1));
    h.Back();
    h.Reach(At(0));
    EXPECT_TRUE(h.CanGoForward());
    // Negative zero is another place: a render may tell it apart.
    h.Reach(At(-0.0));
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Size(), 2u);
}

TEST(History, TheOldestPlacesGoBeyondTheLimit)
{
    History h(At(0));
    for (std::size_t i = 1; i <= History::kLimit + 5; ++i)
        h.Reach(At(static_cast<double>(i)));
    EXPECT_EQ(h.Size(), History::kLimit);
    while (h.CanGoBack())
        h.Back();
    EXPECT_EQ(h.Current().place.CRe, 6);
}

TEST(ZoomTrail, ZoomsAreFollowedAndOtherMovesStartAgain)
{
    ZoomTrail t;
    const ViewWindow d = kMandelDefaultWindow;
    ViewWindow w1 = d;
    ApplyZoomCell(w1, 5, d);
    ViewWindow w2 = w1;
    ApplyZoomCell(w2, 3, d);

    EXPECT_FALSE(t.OutFrom(d, d));  // nothing to do at the default window
    t.Follow(d, w1, 5, d);
    t.Follow(w1, w1, 5, d);  // a redraw in the same window is no zoom
    t.Follow(w1, w2, 3, d);
    ASSERT_TRUE(t.OutFrom(w2, d));
    EXPECT_TRUE(SameWindow(*t.OutFrom(w2, d), w1));
    t.Out();
    EXPECT_TRUE(SameWindow(*t.OutFrom(w1, d), d));
    t.Out();
    EXPECT_TRUE(t.Empty());

    // A window reached another way (a pasted place) zooms out to the default window.
    const ViewWindow pasted{-1, 0, -0.5, 0.5};
    t.Follow(w2, pasted, 3, d);
    EXPECT_TRUE(t.Empty());
    EXPECT_TRUE(SameWindow(*t.OutFrom(pasted, d), d));
    // Back to the default window (1:1) starts the trail again.
    t.Follow(d, w1, 5, d);
    t.Follow(w1, d, 0, d);
    EXPECT_TRUE(t.Empty());
}
