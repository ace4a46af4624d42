#include <optional>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "toolkit/FrameGate.h"
#include "toolkit/Gauge.h"
#include "toolkit/Geometry.h"
#include "toolkit/KeyPressFilter.h"
#include "toolkit/PageControl.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"
#include "toolkit/StatusLine.h"

using namespace kestrane;

TEST(PictureSurface, HasExactlyTheControlsSizeAndDropsWritesOutside)
{
    PictureSurface p;
    p.resize(20, 10);
    p.SetPixel(19, 9, kWhite);
    p.SetPixel(20, 0, kWhite);
    p.SetPixel(-1, 3, kWhite);
    EXPECT_EQ(p.Pixel(19, 9), kWhite);
    const QImage bmp = p.Bitmap24();
    EXPECT_EQ(bmp.size(), QSize(20, 10));
    EXPECT_EQ(bmp.format(), QImage::Format_RGB888);
    EXPECT_EQ(bmp.pixel(19, 9), qRgb(255, 255, 255));

    // A new size starts a new surface.
    p.resize(30, 30);
    EXPECT_EQ(p.Bitmap24().size(), QSize(30, 30));
    EXPECT_EQ(p.Pixel(19, 9), kBlack);
}

TEST(PictureSurface, LineToStopsShortOfItsEndAndThePenLasts)
{
    PictureSurface p;
    p.resize(10, 10);
    p.SetPenColor(kBlue);
    p.MoveTo(0, 2);
    p.LineTo(5, 2);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(p.Pixel(x, 2), kBlue) << x;
    EXPECT_EQ(p.Pixel(5, 2), kBlack);
    p.LineTo(5, 6);  // continues from (5, 2)
    EXPECT_EQ(p.Pixel(5, 2), kBlue);
    EXPECT_EQ(p.Pixel(5, 5), kBlue);
    EXPECT_EQ(p.Pixel(5, 6), kBlack);
    EXPECT_EQ(p.PenColor(), kBlue);
    p.MoveTo(8, 0);
    p.LineTo(8, 40);  // runs off the surface without harm
    EXPECT_EQ(p.Pixel(8, 9), kBlue);
    // Red in the low byte reads back as red.
    p.SetPixel(1, 1, PackColor(200, 10, 20));
    EXPECT_EQ(p.Bitmap24().pixel(1, 1), qRgb(200, 10, 20));
}

// Paints the surface over white, without a background of its own: what a paint leaves out
// stays white.
QImage PaintedOverWhite(QWidget& w)
{
    QImage target(w.size(), QImage::Format_RGB32);
    target.fill(Qt::white);
    w.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    return target;
}

// While workers write a picture, a paint reads only the columns they have finished.
TEST(PictureSurface, PaintsOnlyFinishedColumnsWhileAPictureIsWritten)
{
    struct Case {
        std::optional<int> finished;
        int painted;
    };
    for (const Case c : {Case{std::nullopt, 10}, Case{0, 0}, Case{3, 3}, Case{10, 10}, Case{11, 10}}) {
        SCOPED_TRACE(c.finished ? *c.finished : -1);
        PictureSurface p;
        p.resize(10, 4);
        p.Surface().fill(QColor(Qt::red));
        p.SetFinishedColumns(c.finished);
        const QImage shown = PaintedOverWhite(p);
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(shown.pixelColor(x, 2), x < c.painted ? QColor(Qt::red) : QColor(Qt::white)) << x;
    }
}

TEST(Gauge, HoldsProgressWithinItsMaximum)
{
    Gauge g;
    EXPECT_EQ(g.MaxValue(), 100);
    EXPECT_EQ(g.Progress(), 0);
    g.SetMaxValue(10);
    g.SetProgress(12);
    EXPECT_EQ(g.Progress(), 10);
    EXPECT_EQ(g.PercentDone(), 100);
    g.SetMaxValue(4);
    EXPECT_EQ(g.Progress(), 4);
    g.SetProgress(-3);
    EXPECT_EQ(g.Progress(), 0);
    g.SetMaxValue(624);
    g.SetProgress(313);
    EXPECT_EQ(g.PercentDone(), 50);
}

TEST(Gauge, PaintsNavyOnWhite)
{
    Gauge g;
    g.resize(100, 19);
    g.SetMaxValue(2);
    g.SetProgress(1);
    const QImage img = g.grab().toImage();
    EXPECT_EQ(img.pixelColor(5, 2), QColor(0, 0, 128));
    EXPECT_EQ(img.pixelColor(94, 2), QColor(Qt::white));
}

// The gauge lays its percentage out once for both colours and keeps it while it reads the same;
// every pixel is as a centred drawText in each colour draws it, at any size and scale.
TEST(Gauge, DrawsItsPercentageAsACentredDrawTextDoes)
{
    const auto reference = [](QPainter& p, QRect rect, int progress, int max) {
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        p.fillRect(rect, Qt::black);
        p.fillRect(inner, Qt::white);
        const QRect bar(inner.left(), inner.top(), inner.width() * progress / max, inner.height());
        const QColor navy(0, 0, 128);
        p.fillRect(bar, navy);
        const QString text = QString::number(progress * 100 / max) + QLatin1Char('%');
        p.setPen(navy);
        p.drawText(inner, Qt::AlignCenter, text);
        p.setClipRect(bar);
        p.setPen(Qt::white);
        p.drawText(inner, Qt::AlignCenter, text);
    };
    for (const qreal ratio : {1.0, 2.0})
        for (const QSize size : {QSize(1060, 18), QSize(523, 19), QSize(101, 17), QSize(20, 18), QSize(9, 7)}) {
            Gauge g;
            g.resize(size);
            g.SetMaxValue(1000);
            for (int percent = 0; percent <= 100; ++percent) {
                SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " at " << ratio
                                                << ", " << percent << "%");
                g.SetProgress(percent * 10);
                // Twice: the second paint reuses the layout.
                for (int paint = 0; paint < 2; ++paint) {
                    QImage shown(size * ratio, QImage::Format_RGB32), expected(size * ratio, QImage::Format_RGB32);
                    shown.setDevicePixelRatio(ratio);
                    expected.setDevicePixelRatio(ratio);
                    g.render(&shown);
                    QPainter p(&expected);
                    p.setFont(g.font());
                    reference(p, QRect(QPoint(), size), percent * 10, 1000);
                    p.end();
                    ASSERT_EQ(shown, expected);
                }
            }
        }
}

// A render advances the gauge once per column while it holds the event loop. Each column need
// not reach the screen: at most one paint for each percent, and when frames were skipped the
// last state still shows once the loop runs. The display's word can hold frames back.
TEST(Gauge, ShowsAtMostOneFrameForEachPercentAndTheLastStateAtTheEnd)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    };
    struct FixedGate : FrameGate {
        bool ready = true;
        bool Ready(QWidget&) override { return ready; }
    };
    for (const bool displayReady : {true, false}) {
        SCOPED_TRACE(displayReady ? "display ready" : "display holding the last frame");
        FixedGate gate;
        gate.ready = displayReady;
        QWidget window;
        auto* g = new Gauge(&window);
        g->SetFrameGate(&gate);
        g->resize(300, 19);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        PaintCounter counter;
        g->installEventFilter(&counter);
        QSignalSpy frames(g, &Gauge::FrameDue);

        g->SetMaxValue(5000);
        for (int column = 0; column < 5000; ++column)
            g->AddProgress(1);
        EXPECT_LE(counter.paints, 101);
        EXPECT_EQ(frames.count(), counter.paints);
        if (!displayReady) {
            // Every frame was skipped; the full bar goes out with the next pass of the loop.
            EXPECT_EQ(counter.paints, 0);
            QApplication::processEvents();
            EXPECT_EQ(counter.paints, 1);
        }
    }
}

TEST(RadioGroup, ClickFiresOnlyWhenTheSelectionChanges)
{
    RadioGroup g;
    g.resize(120, 100);
    g.SetItems({"a", "b", "c"});
    EXPECT_EQ(g.ItemIndex(), -1);
    QSignalSpy clicks(&g, &RadioGroup::Click);
    g.SetItemIndex(1);  // from code
    EXPECT_EQ(clicks.count(), 1);
    g.SetItemIndex(1);
    EXPECT_EQ(clicks.count(), 1);
    g.show();
    const QPoint onIndicator(6, g.Button(1)->height() / 2);
    QTest::mouseClick(g.Button(1), Qt::LeftButton, {}, onIndicator);  // the selected one: nothing
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(g.Button(2), Qt::LeftButton, {}, onIndicator);  // the user
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(g.ItemIndex(), 2);
    EXPECT_TRUE(g.Button(2)->isChecked());
    EXPECT_FALSE(g.Button(1)->isChecked());
    g.ClearItems();
    EXPECT_EQ(g.ItemIndex(), -1);
    EXPECT_TRUE(g.Items().isEmpty());
    EXPECT_EQ(clicks.count(), 2);
}

// A click by mouse or key sends no frame of its own before Click: the window's flushes are
// counted while the handler would start a render. The new selection is marked and painted in
// the next frame; a release away from the button clicks nothing and leaves it as it was.
TEST(RadioGroup, AClickShowsItsSelectionInTheNextFrameNotOneOfItsOwn)
{
    struct Counter : QObject {
        QEvent::Type type;
        int count = 0;
        explicit Counter(QEvent::Type t) : type(t) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == type;
            return false;
        }
    };
    enum class How { Mouse, SpaceKey, ReleasedAway };
    for (const How how : {How::Mouse, How::SpaceKey, How::ReleasedAway}) {
        SCOPED_TRACE(static_cast<int>(how));
        QWidget window;
        auto* g = new RadioGroup(&window);
        g->resize(120, 100);
        g->SetItems({"a", "b"});
        g->SetItemIndex(0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        QRadioButton* b = g->Button(1);
        const QPoint onIndicator(6, b->height() / 2);
        if (how == How::SpaceKey) {
            b->setFocus();
            QTest::keyPress(b, Qt::Key_Space);
        } else {
            QTest::mousePress(b, Qt::LeftButton, {}, onIndicator);
        }
        Counter flushes(QEvent::UpdateRequest), paints(QEvent::Paint);
        window.installEventFilter(&flushes);
        b->installEventFilter(&paints);
        int flushesBeforeClick = -1;
        QObject::connect(g, &RadioGroup::Click, [&] { flushesBeforeClick = flushes.count; });
        if (how == How::SpaceKey)
            QTest::keyRelease(b, Qt::Key_Space);
        else
            QTest::mouseRelease(b, Qt::LeftButton, {}, how == How::Mouse ? onIndicator : QPoint(-40, -40));
        EXPECT_TRUE(b->updatesEnabled());
        if (how == How::ReleasedAway) {
            EXPECT_EQ(flushesBeforeClick, -1);
            EXPECT_EQ(g->ItemIndex(), 0);
            continue;
        }
        EXPECT_EQ(flushesBeforeClick, 0);
        EXPECT_EQ(g->ItemIndex(), 1);
        EXPECT_TRUE(b->isChecked());
        // The next frame paints it.
        EXPECT_EQ(paints.count, 0);
        QTRY_VERIFY(paints.count > 0);
    }
}

// The line is off the screen while the window renders. What reaches the screen is the same as if
// it were hidden at once: it is hidden before any frame the render sends, and before the event
// loop paints anything; a render that ends before either leaves the widget as it was, with no
// hiding and showing for the display to hear of.
TEST(StatusLine, IsHiddenForEveryFrameOfARenderAndUntouchedByARenderWithoutOne)
{
    struct VisibilityEvents : QObject {
        int hides = 0, shows = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            hides += e->type() == QEvent::Hide;
            shows += e->type() == QEvent::Show;
            return false;
        }
    };
    enum class During { Nothing, AFrame, TheEventLoop };
    struct Case {
        const char* name;
        During during;
        bool shownAgain;  // the handler ran to its end
    };
    for (const Case c : {Case{"a short render", During::Nothing, true},
                         Case{"a render that sends a frame", During::AFrame, true},
                         Case{"a message box during the render", During::TheEventLoop, true},
                         Case{"a handler that failed part way", During::TheEventLoop, false}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(200, 60);
        auto* line = new StatusLine(&window);
        line->setGeometry(0, 40, 200, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        VisibilityEvents events;
        line->installEventFilter(&events);

        line->HideForRender();
        if (c.during == During::AFrame) {
            line->FrameComing();
            EXPECT_TRUE(line->isHidden()) << "the frame would still show the line";
        } else if (c.during == During::TheEventLoop) {
            QApplication::processEvents();
            EXPECT_TRUE(line->isHidden()) << "the loop would paint the window with the line";
        }
        if (c.shownAgain)
            line->ShowAfterRender();
        QApplication::processEvents();
        EXPECT_EQ(line->isVisible(), c.shownAgain);
        EXPECT_EQ(events.hides, c.during == During::Nothing ? 0 : 1);
        EXPECT_EQ(events.shows, c.during != During::Nothing && c.shownAgain ? 1 : 0);
    }

    // A line its owner hid stays hidden through a render, and comes back after it as it did.
    QWidget window;
    auto* line = new StatusLine(&window);
    window.show();
    line->hide();
    line->HideForRender();
    line->FrameComing();
    EXPECT_TRUE(line->isHidden());
    line->ShowAfterRender();
    EXPECT_TRUE(line->isVisible());
}

TEST(KeyPressFilter, ReplacesOrDropsCharacters)
{
    QLineEdit e;
    new KeyPressFilter(&e, [](QChar& k) {
        if (k == QLatin1Char('a'))
            k = QLatin1Char('b');
        else if (k == QLatin1Char('x'))
            k = QChar(27);
    });
    e.show();
    QTest::keyClicks(&e, "axya");
    EXPECT_EQ(e.text(), "byb");
    QTest::keyClick(&e, Qt::Key_Home);
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(e.text(), "yb");
}

TEST(Geometry, PositionsAreInsideTheParentsClientArea)
{
    PageControl pc;
    auto* sheet = new TabSheet;
    pc.AddPage(sheet, "one");
    sheet->SetInnerBorder(true);
    SetWidth(&pc, 300);
    SetHeight(&pc, 200);
    EXPECT_EQ(ClientWidth(&pc), 300);
    EXPECT_EQ(ClientHeight(&pc), 200 - 24);
    EXPECT_EQ(Width(sheet), 300);
    auto* child = new QWidget(sheet);
    SetLeft(child, 5);
    SetTop(child, 7);
    EXPECT_EQ(child->pos(), QPoint(6, 8));  // inside the 1-pixel border
    EXPECT_EQ(Left(child), 5);
    EXPECT_EQ(Top(child), 7);
    SetWidth(child, -4);
    EXPECT_EQ(Width(child), 0);
}
