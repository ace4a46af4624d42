// The ways in beyond the window's buttons (history, wheel, keys, a copied place) against the
// buttons and clicks they stand for: the same pictures and the same explorer state.
#include <functional>
#include <string>
#include <vector>

#include <QClipboard>
#include <QWheelEvent>

#include "core/Place.h"
#include "core/PlaceText.h"
#include "tests/support/WindowFixture.h"

using namespace kestrane;

namespace {

// What the user sees of a place, and the state that decides what comes next.
struct Shown {
    QImage man;
    QImage jul;
    Place place;
    bool manArmed = false;
    bool julArmed = false;
    // Compared separately because the colour count is not part of a Place: going back in the
    // history leaves it as it is.
    std::int32_t colours = 0;
};

class WaysIn : public Window {
protected:
    Shown Now()
    {
        // copy() gives the snapshot pixels of its own, so it stays valid when the pictures are
        // drawn again or Restart() destroys the window.
        return {f()->Image1->Surface().copy(), f()->Image2->Surface().copy(), PlaceOf(S()),
                S().ManZoomMode, S().JulZoomMode, S().ColorCount};
    }
    static void ExpectSame(const Shown& a, const Shown& b)
    {
        EXPECT_TRUE(a.man == b.man) << "Mandelbrot pictures differ";
        EXPECT_TRUE(a.jul == b.jul) << "Julia pictures differ";
        EXPECT_TRUE(SamePlace(a.place, b.place)) << "places differ";
        EXPECT_EQ(a.manArmed, b.manArmed);
        EXPECT_EQ(a.julArmed, b.julArmed);
        EXPECT_EQ(a.colours, b.colours);
    }
    // Gives a new window with start-up state and an empty history. Keyboard focus is lost with the
    // old window, so Focus() has to come before the next Key().
    void Restart()
    {
        TearDown();
        Start();
    }
    // The delta is in eighths of a degree, as Qt defines it, so 120 is one usual notch; positive
    // zooms in and negative zooms out. With the default stamp of 0 a notch is expected to count
    // even straight after a render, which the tests that turn the wheel several times in a row
    // rely on.
    static void Wheel(QWidget* w, QPoint p, int delta, quint64 stamp = 0)
    {
        QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        e.setTimestamp(stamp);
        QApplication::sendEvent(w, &e);
    }
    void Focus(QWidget* w)
    {
        f()->activateWindow();
        // A widget becomes the application's focus widget only while its window is active, so the
        // check below would fail without the wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f()));
        w->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Goes to whichever widget has the focus at that moment, which must not be null. The key
        // thus takes the same route through the window as one typed by a user.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    }
    void TypeC(const char* re, const char* im)
    {
        f()->Edit1->setText(QString::fromLatin1(re));
        f()->Edit2->setText(QString::fromLatin1(im));
        Click(f()->draw);
    }
};

constexpr int kA = 104;  // cell size of a 312-pixel picture
// Indexed by digit, with entry 0 unused. Cells count row by row from the top left, and a middle
// lies half a cell in: 104 / 2 = 52, then 156 and 260. Digit 3 is therefore the top right cell at
// (260, 52).
const QPoint kCellMiddle[10] = {{}, {52, 52}, {156, 52}, {260, 52}, {52, 156}, {156, 156},
                               {260, 156}, {52, 260}, {156, 260}, {260, 260}};

}  // namespace

TEST_F(WaysIn, EachNewWayEqualsTheClicksItStandsFor)
{
    struct Case {
        const char* name;
        std::function<void()> newWay;
        std::function<void()> clicks;
    };
    // Every case starts from a picked C and a Julia zoom armed, so all the state is in play.
    const auto prelude = [this] {
        Press(f()->Image1, {120, 140});
        Click(f()->Button3);
    };
    // The point (250, 30) lies in column 2 of row 0, which is cell 3. The point (104, 208) is the
    // first pixel of a cell in both directions, so wheel and click must agree on which cell owns
    // an edge. Keypad digits go by their place on the keypad, where 7 is at the top: keypad 7
    // means cell 1 and keypad 3 means cell 9. In the Space case the zoom is already armed by the
    // prelude, so any pixel of the middle cell, 104 to 207, gives the same result.
    const std::vector<Case> cases = {
        {"wheel on the Mandelbrot picture", [&] { Wheel(f()->Image1, {250, 30}, 120); },
         [&] { Click(f()->Button2); Press(f()->Image1, {250, 30}); }},
        {"wheel on the Julia picture", [&] { Wheel(f()->Image2, {kA, 2 * kA}, 120); },
         [&] { Click(f()->Button3); Press(f()->Image2, {kA, 2 * kA}); }},
        {"digit 3 on the Mandelbrot picture", [&] { Focus(f()->Image1); Key(Qt::Key_3); },
         [&] { Click(f()->Button2); Press(f()->Image1, kCellMiddle[3]); }},
        {"keypad 7 on the Julia picture", [&] { Focus(f()->Image2); Key(Qt::Key_7, Qt::KeypadModifier); },
         [&] { Click(f()->Button3); Press(f()->Image2, kCellMiddle[1]); }},
        {"keypad 3 on the Mandelbrot picture", [&] { Focus(f()->Image1); Key(Qt::Key_3, Qt::KeypadModifier); },
         [&] { Click(f()->Button2); Press(f()->Image1, kCellMiddle[9]); }},
        {"arrows and Enter on the Mandelbrot picture",
         [&] {
             Move(f()->Image1, {40, 200});
             Focus(f()->Image1);
             Key(Qt::Key_Right);  // the keyboard pointer starts from where the mouse was
             // Shift makes the step ten pixels. From (40, 200) the keys lead to (41, 200), (51,
             // 200) and (51, 199), the point that the mouse version presses.
             Key(Qt::Key_Right, Qt::ShiftModifier);
             Key(Qt::Key_Up);
             Key(Qt::Key_Return);
         },
         [&] { Move(f()->Image1, {51, 199}); Press(f()->Image1, {51, 199}); }},
        {"Space on the armed Julia picture",
         [&] { Focus(f()->Image2); Key(Qt::Key_Left); Key(Qt::Key_Space); },
         [&] { Press(f()->Image2, {156, 156}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        prelude();
        c.newWay();
        const Shown byNewWay = Now();
        // Both halves start from a new window and the same prelude, so nothing done in the first
        // can influence the second.
        Restart();
        prelude();
        c.clicks();
        ExpectSame(byNewWay, Now());
    }
}

TEST_F(WaysIn, BackAndForwardBringBackEveryPlaceAsItWasShown)
{
    // Holds the start-up state at index 0 and then one entry per action. The walk below presses
    // one key per entry, so each action must add exactly one place to the history; arming a zoom
    // and then pressing counts as one.
    std::vector<Shown> seen{Now()};
    const std::vector<std::function<void()>> actions = {
        [&] { Press(f()->Image1, {130, 150}); },
        [&] { Click(f()->Button2); Press(f()->Image1, {250, 30}); },
        [&] { Click(f()->Button3); Press(f()->Image2, {200, 120}); },  // leaves ApplyZoom off
        [&] { TypeC("0,3", "-0,5"); },                                 // in the zoomed Julia window
        [&] { Click(f()->Button1); },                                  // 1:1 with ApplyZoom off
        [&] { Press(f()->Image1, {20, 300}); },
        [&] { Wheel(f()->Image1, {100, 100}, 120); },
        [&] { Focus(f()->Image2); Key(Qt::Key_5); },
        [&] { Focus(f()->Image1); Key(Qt::Key_Minus); },
    };
    for (const auto& act : actions) {
        act();
        seen.push_back(Now());
    }
    Focus(f()->Image1);
    // Starts one before the newest entry, which is already on the screen. With ten entries i is 9
    // in the first test and 8 in the first pass, and the loop ends after 0 without the unsigned
    // index wrapping inside the body.
    for (std::size_t i = seen.size() - 1; i-- > 0;) {
        SCOPED_TRACE("back to " + std::to_string(i));
        Key(Qt::Key_Left, Qt::AltModifier);
        ExpectSame(Now(), seen[i]);
    }
    Key(Qt::Key_Backspace);  // at the oldest: nothing changes, and the status line says so
    ExpectSame(Now(), seen[0]);
    EXPECT_FALSE(f()->StatusBar1->SimpleText().isEmpty());
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE("forward to " + std::to_string(i));
        Key(Qt::Key_Right, Qt::AltModifier);
        ExpectSame(Now(), seen[i]);
    }
    // Taken after the last successful step forward, so the refused step has to write a text of its
    // own. Checking for a non-empty line would not tell the two apart.
    const QString before = f()->StatusBar1->SimpleText();
    Key(Qt::Key_Right, Qt::AltModifier);
    ExpectSame(Now(), seen.back());
    EXPECT_NE(f()->StatusBar1->SimpleText(), before);
}

TEST_F(WaysIn, GoingBackKeepsTodaysColoursAndANewActionDropsThePlacesAhead)
{
    Press(f()->Image1, {130, 150});
    const Place picked = PlaceOf(S());
    Press(f()->Image1, {200, 50});
    Choose(f()->RadioGroup1, 1);  // 64 colours: not part of a place
    Focus(f()->Image1);
    Key(Qt::Key_Backspace);
    // One step back is enough to undo the second press, which shows that choosing the colours
    // added no place of its own.
    EXPECT_TRUE(SamePlace(PlaceOf(S()), picked));
    EXPECT_EQ(S().ColorCount, 64);
    EXPECT_EQ(f()->RadioGroup1->ItemIndex(), 1);

    Key(Qt::Key_4);  // a new action after going back
    // The place picked at (200, 50) was still ahead until the zoom into cell 4 replaced it.
    EXPECT_FALSE(f()->Places().CanGoForward());
}

TEST_F(WaysIn, ZoomingOutReturnsToTheWindowBeforeTheLastZoom)
{
    const Shown start = Now();
    Wheel(f()->Image1, {250, 30}, 120);
    const Shown once = Now();
    // This point is in cell 7, inside the window that the first zoom left. Zooming out once must
    // therefore lead to that window and not to the default one.
    Wheel(f()->Image1, {10, 300}, 120);
    Wheel(f()->Image1, {10, 300}, -120);
    EXPECT_TRUE(SameWindow(S().ManWindow(), once.place.Man));
    EXPECT_TRUE(f()->Image1->Surface() == once.man);
    Focus(f()->Image1);
    Key(Qt::Key_Minus);
    EXPECT_TRUE(SameWindow(S().ManWindow(), kMandelDefaultWindow));
    EXPECT_TRUE(f()->Image1->Surface() == start.man);
    // At the default window there is nothing to zoom out to.
    Key(Qt::Key_Minus);
    EXPECT_TRUE(SameWindow(S().ManWindow(), kMandelDefaultWindow));
    EXPECT_EQ(f()->Places().Index(), 4u);  // two zooms in and two out, no more
}

TEST_F(WaysIn, FineWheelsAddUpToNotchesAndNotchesFromARenderAreDropped)
{
    // Two turns of 40 make 80, short of the 120 of a notch, so the window must not have changed
    // yet.
    Wheel(f()->Image1, {250, 30}, 40, 1000);
    Wheel(f()->Image1, {250, 30}, 40, 1001);
    EXPECT_TRUE(SameWindow(S().ManWindow(), kMandelDefaultWindow));
    Wheel(f()->Image1, {250, 30}, 40, 1002);  // the third makes a notch
    // The expected window is worked out directly: (250, 30) is in cell 3, and three turns of 40
    // must give exactly one zoom into it.
    ViewWindow once = kMandelDefaultWindow;
    ApplyZoomCell(once, 3, kMandelDefaultWindow);
    EXPECT_TRUE(SameWindow(S().ManWindow(), once));
    // A notch stamped before that render ended was turned while the window could not show it.
    Wheel(f()->Image1, {250, 30}, 120, 1002);
    EXPECT_TRUE(SameWindow(S().ManWindow(), once));
}

TEST_F(WaysIn, ACopiedPlaceBringsBackTheSamePicturesInAFreshWindow)
{
    // Index 2 stands for 128 colours. Both choices differ from the start-up ones, so the fresh
    // window can match them only if the copied text carries them.
    Choose(f()->RadioGroup1, 2);
    Choose(f()->RadioGroup2, 3);
    Press(f()->Image1, {128, 141});
    Wheel(f()->Image1, {200, 100}, 120);
    Wheel(f()->Image2, {300, 10}, 120);
    Focus(f()->Image1);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->text();
    ASSERT_TRUE(text.startsWith("kestrane:1 ")) << text.toStdString();
    const Shown there = Now();

    Restart();
    QApplication::clipboard()->setText(text);
    // The focus is on a button here and was on a picture for the copy, so the shortcuts have to
    // work from either.
    Focus(f()->Button1);
    Key(Qt::Key_V, Qt::ControlModifier);
    ExpectSame(Now(), there);
    EXPECT_EQ(f()->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(f()->RadioGroup2->ItemIndex(), 3);
    // The paste is a place like any other: going back leaves it.
    Key(Qt::Key_Backspace);
    // A default-constructed Place equals the start-up place. One step back reaches it, so the
    // paste added a single entry however many actions led to the copied place.
    EXPECT_TRUE(SamePlace(PlaceOf(S()), Place{}));
}

TEST_F(WaysIn, ATextThatIsNoPlaceChangesNothingAndSaysWhy)
{
    Press(f()->Image1, {128, 141});
    const Shown before = Now();
    // Describes the present state with 32 colours. The list below spoils this text in one respect
    // at a time, and its replacements depend on the exact spelling of the fields: m= still holds
    // the default window because only a C has been picked. The reversed m= has its left edge right
    // of its right one, and n=100 is not among the colour counts on offer.
    const std::string good = PlaceToText({PlaceOf(S()), 32, 0});
    const std::vector<QString> texts = {
        "",
        "C=0,25+0,5i",
        QString::fromStdString(good).replace("kestrane:1", "kestrane:9"),
        QString::fromStdString(good).replace("m=-2.25,0.75", "m=0.75,-2.25"),
        QString::fromStdString(good).replace("n=32", "n=100"),
        QString::fromStdString(good).replace("o=1", "o=7"),
        QString::fromStdString(good).replace("c=", "c=nan,"),
        QString::fromStdString(good) + QString(5000, QLatin1Char('9')),
    };
    Focus(f()->Image1);
    for (const QString& t : texts) {
        SCOPED_TRACE(t.left(80).toStdString());
        // Cleared so that a text found afterwards must come from this paste and not from the
        // previous one.
        f()->StatusBar1->SetSimpleText({});
        QApplication::clipboard()->setText(t);
        Key(Qt::Key_V, Qt::ControlModifier);
        ExpectSame(Now(), before);
        EXPECT_FALSE(f()->StatusBar1->SimpleText().isEmpty());
    }
    EXPECT_FALSE(f()->Places().CanGoForward());
    // Only the press at the start made a place; the refused texts must leave the history alone.
    EXPECT_EQ(f()->Places().Index(), 1u);
}

TEST_F(WaysIn, TheFieldsForCKeepTheirOwnKeys)
{
    Press(f()->Image1, {128, 141});
    // A marker: if Ctrl+C in the field copied the place, as it does from a picture, this text
    // would be gone.
    QApplication::clipboard()->setText("unchanged");
    Focus(f()->Edit1);
    QTest::keyClicks(f()->Edit1, "0,25");
    Key(Qt::Key_Backspace);
    // Backspace removed the 5 instead of going back in the history, whose index is checked below.
    EXPECT_EQ(f()->Edit1->text(), "0,2");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
    EXPECT_EQ(f()->Places().Index(), 1u);
    // Alt+Left goes back from anywhere on the page.
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f()->Places().Index(), 0u);
}

TEST_F(WaysIn, TheFocusMarkAndKeyboardPointerAreDrawnOverThePictureNeverInIt)
{
    Press(f()->Image1, {5, 5});
    const QImage surface = f()->Image1->Surface().copy();
    // Taken before anything is focused by keyboard, as the reference for a screen without a mark.
    const QImage onScreenBefore = f()->Image1->grab().toImage();
    // A click gives the focus without a mark: the mouse alone changes nothing on the screen.
    f()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f()));
    // The same point as before, so the same C is picked and the pictures stay as they were. Any
    // difference on the screen would then come from the focus.
    Press(f()->Image1, {5, 5});
    EXPECT_EQ(QApplication::focusWidget(), f()->Image1);
    EXPECT_FALSE(f()->Image1->FocusMarked());
    EXPECT_TRUE(f()->Image1->grab().toImage() == onScreenBefore);
    // A key used on it shows the mark.
    Key(Qt::Key_Down);
    EXPECT_TRUE(f()->Image1->FocusMarked());
    // ASSERT and not EXPECT, because the pointer is dereferenced further down.
    ASSERT_TRUE(f()->Image1->KeyboardPointer().has_value());
    const QImage onScreen = f()->Image1->grab().toImage();
    EXPECT_FALSE(onScreen == onScreenBefore);
    EXPECT_TRUE(f()->Image1->Surface() == surface);
    // The 24-bit form must also match the surface saved before the key, so the mark and pointer
    // seen on the screen have not got into it either.
    EXPECT_TRUE(f()->Image1->Bitmap24() == surface.convertToFormat(QImage::Format_RGB888));
    // The readout follows the keyboard pointer as it follows the mouse.
    const QPoint at = *f()->Image1->KeyboardPointer();
    // Read before the mouse moves to the same point, since that move writes the readout again.
    const QString fromKeys = f()->Label1->text();
    Move(f()->Image1, at);
    EXPECT_EQ(f()->Label1->text(), fromKeys);
}
