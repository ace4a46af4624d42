/*
 * Drives the two number fields and the draw button of the main window, and checks the parser that
 * reads their text. Window tests send key presses, clicks or raw Qt events through the shared
 * fixture, then compare the field text, the label, the pictures and the explorer state. Typed text
 * meets the key filter first and the parser only when draw is clicked, so tests of bad input fill
 * the fields directly. The parser's own test needs no window and sets the default locale itself.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>

#include "files/PlatformError.h"
#include "tests/support/WindowFixture.h"
#include "toolkit/NumberFormat.h"

using namespace kestrane;

namespace {

class Entry : public Window {
protected:
    void TearDown() override
    {
        Window::TearDown();
        // The default locale belongs to the whole process, so a test that switched it would
        // otherwise affect those that follow.
        QLocale::setDefault(QLocale::c());
    }
    // Sends real key events, so the field's filter sees every character; setText would go round
    // it. Existing text stays, so clear the field first when a test reuses it.
    void Type(QLineEdit* e, const QString& keys)
    {
        e->setFocus();
        QTest::keyClicks(e, keys);
    }
};

}  // namespace

TEST_F(Entry, KeyFilterKeepsNumberCharacters)
{
    // The point arrives as a comma, while the letters, space and plus vanish. The filter judges
    // characters, not syntax: a second comma and an inner minus both stay.
    Type(f()->Edit1, "0.3a b+x,-7");
    EXPECT_EQ(f()->Edit1->text(), "0,3,-7");
    // Backspace takes the 7, Left steps before the minus and Delete removes it, so the editing
    // keys must pass the filter.
    QTest::keyClick(f()->Edit1, Qt::Key_Backspace);
    QTest::keyClick(f()->Edit1, Qt::Key_Left);
    QTest::keyClick(f()->Edit1, Qt::Key_Delete);
    EXPECT_EQ(f()->Edit1->text(), "0,3,");
}

// Each key press as the platform delivers it: one event whose text may be several UTF-16
// units (a character outside the Basic Multilingual Plane is two).
TEST_F(Entry, KeyFilterDropsEveryCharacterThatCannotFormANumber)
{
    struct Row {
        const char* name;
        std::vector<const char*> keys;  // UTF-8, one key press each
        const char* text;
    };
    const Row rows[] = {
        {"letters, spaces and plus", {"1", "a", " ", "+", "2"}, "12"},
        {"emoji", {"1", "\U0001F600", "2"}, "12"},
        {"mathematical digit five", {"1", "\U0001D7D3"}, "1"},
        {"digits of other scripts", {"\u0663", "\uFF12", "5"}, "5"},
        {"several characters in one key", {"1a\U0001F600,2"}, "1,2"},
        {"only what cannot form a number", {"\U0001F600x"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f()->Edit1->clear();
        f()->Edit1->setFocus();
        for (const char* key : row.keys) {
            // The key code is 0, so only the event's text can tell the filter what was pressed.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(key));
            QApplication::sendEvent(f()->Edit1, &press);
        }
        EXPECT_EQ(f()->Edit1->text(), QString::fromUtf8(row.text));
    }
}

TEST_F(Entry, TabMovesAlongTheFieldsAndTheDrawButton)
{
    // Both fields need text here: the draw button is hidden otherwise, and Tab skips hidden
    // widgets.
    Type(f()->Edit1, "1");
    Type(f()->Edit2, "2");
    f()->activateWindow();
    // QApplication::focusWidget reports a widget only while the application has an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f()));
    f()->Edit1->setFocus();
    QTest::keyClick(f()->Edit1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f()->Edit2);
    QTest::keyClick(f()->Edit2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f()->draw);
    // Going back is tried in both forms, as Backtab and as Tab with Shift.
    QTest::keyClick(f()->draw, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f()->Edit2);
    QTest::keyClick(f()->Edit2, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f()->Edit1);
    EXPECT_EQ(f()->Edit1->text(), "1");
    EXPECT_EQ(f()->Edit2->text(), "2");
}

TEST_F(Entry, ComposedTextCannotBypassTheKeyFilter)
{
    for (QLineEdit* e : {f()->Edit1, f()->Edit2}) {
        EXPECT_FALSE(e->testAttribute(Qt::WA_InputMethodEnabled));
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("abc"));
        // Sending the event directly ignores the attribute checked above, so the field itself must
        // also refuse the committed text.
        QCoreApplication::sendEvent(e, &composed);
        EXPECT_EQ(e->text(), "");
    }
}

TEST_F(Entry, DrawButtonShowsWhileBothFieldsHoldText)
{
    EXPECT_FALSE(f()->draw->isVisible());
    // A lone minus or comma is no number, yet it counts as text: visibility does not depend on
    // validity.
    Type(f()->Edit1, "-");
    EXPECT_FALSE(f()->draw->isVisible());
    Type(f()->Edit2, ",");
    EXPECT_TRUE(f()->draw->isVisible());
    f()->Edit1->clear();
    EXPECT_FALSE(f()->draw->isVisible());
}

TEST_F(Entry, TypedCIsStoredWithTheImaginarySignReversed)
{
    for (auto locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        QLocale::setDefault(locale);
        struct Case {
            const char *re, *im;
            double cre, cim;
            const char* label;
        };
        // Typing 0.5 as the imaginary part stores -0.5, while the label keeps the typed sign. A
        // typed negative zero is labelled with a plus.
        const Case cases[] = {
            {"0.3", "0.5", 0.3, -0.5, "C=0,3+0,5i"},
            {"0,3", "-0,5", 0.3, 0.5, "C=0,3-0,5i"},
            {"-1", "-0", -1, 0, "C=-1+0i"},
            {"5.", "-0,", 5, 0, "C=5,+0,i"},  // a number may end in its separator
        };
        for (const auto& c : cases) {
            f()->Edit1->clear();
            f()->Edit2->clear();
            Type(f()->Edit1, c.re);
            Type(f()->Edit2, c.im);
            Click(f()->draw);
            EXPECT_EQ(S().CRe, c.cre);
            EXPECT_EQ(S().CIm, c.cim);
            EXPECT_EQ(f()->Label1->text(), c.label);
            EXPECT_EQ(S().JulZoomCell, 0);
            EXPECT_EQ(S().JulWindow(), kJuliaDefaultWindow);
        }
    }
}

TEST_F(Entry, BadTextIsReportedAndStopsTheHandlerWhereItFailed)
{
    Type(f()->Edit1, "0,25");
    Type(f()->Edit2, "0,5");
    Click(f()->draw);
    const QString label = f()->Label1->text();
    const Color pixel = f()->Image2->Pixel(0, 0);

    // A bad imaginary part: the real part is already taken, nothing else changes.
    f()->Edit1->setText("0,3");
    f()->Edit2->setText("-");
    const QString msg = ErrorBoxDuring([&] { Click(f()->draw); });
    EXPECT_EQ(msg, "'-' is not a valid floating point value");
    EXPECT_EQ(S().CRe, 0.3);
    EXPECT_EQ(S().CIm, -0.5);
    EXPECT_EQ(f()->Label1->text(), label);
    EXPECT_EQ(f()->Image2->Pixel(0, 0), pixel);

    // A bad real part: only the zoom cell and the gauge have moved.
    f()->Edit1->setText("abc");
    // This part is valid, so the error can only come from the real one, and CRe keeps the 0.3
    // taken by the previous attempt.
    f()->Edit2->setText("1");
    EXPECT_EQ(ErrorBoxDuring([&] { Click(f()->draw); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(S().CRe, 0.3);
    EXPECT_EQ(f()->Gauge1->Progress(), 0);
    EXPECT_TRUE(f()->isVisible());
}

TEST_F(Entry, AfterAJuliaZoomTheTypedCRendersInTheZoomedWindow)
{
    // Arms the Julia zoom; the press then picks the centre cell.
    Click(f()->Button3);
    Press(f()->Image2, {150, 150});
    const ViewWindow zoomed = S().JulWindow();
    f()->Edit1->setText("-0,75");
    f()->Edit2->setText("0,1");
    Click(f()->draw);
    EXPECT_EQ(S().JulWindow(), zoomed);
    EXPECT_EQ(f()->Gauge1->MaxValue(), 624);  // the bar ends about half full
}

TEST(StrToFloat, AcceptsTheCommaUnderEveryNumberFormat)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // A number needs a digit beside its separator: "5,e1" gives 50, but ",e2" fails. Overflow, as
    // in 1e999, is an error too, not infinity.
    const Case cases[] = {
        {"0,5", true, 0.5},   {"-0,25", true, -0.25}, {"12", true, 12},     {",5", true, 0.5},
        {" 2 ", true, 2},     {"1e3", true, 1000},    {"-", false, 0},     {",", false, 0},
        {"1,2,3", false, 0},  {"1,", true, 1},        {"", false, 0},      {"abc", false, 0},
        {"-5,", true, -5},    {"-,", false, 0},       {",e2", false, 0},   {"5,e1", true, 50},
        {"1e999", false, 0},  {"inf", false, 0},      {"nan", false, 0},   {"1 2", false, 0},
    };
    for (auto locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            if (c.ok) {
                EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
            } else {
                // Caught by hand rather than with EXPECT_THROW, so that the message can be
                // compared as well.
                try {
                    StrToFloat(c.text);
                    ADD_FAILURE() << "accepted " << c.text;
                } catch (const PlatformError& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid floating point value").arg(c.text));
                }
            }
        }
    }
    // The user's own separator works too; a point under a comma format is not a separator.
    EXPECT_THROW(StrToFloat("0.5"), PlatformError);
    // The loop ends with the Russian locale as default, which is why the point was refused just
    // above.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(StrToFloat("0.5"), 0.5);
}
