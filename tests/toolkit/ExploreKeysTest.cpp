/*
 * Checks the two functions that turn a key press into an ExploreKey: PictureKey for a focused
 * picture and PageKey for the page around it. Each test walks a table of presses, builds a key
 * event from every row and compares the result with what the row expects. Both functions are
 * called directly with the event, so no widget has to hold the focus.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "toolkit/ExploreKeys.h"

namespace {

using K = ExploreKey::Kind;

// Builds a press that carries a key and modifiers but no text. Qt gives a digit the same key code
// on the main row and on the keypad, so a row adds KeypadModifier to mean the keypad.
QKeyEvent Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, mods);
}

}  // namespace

TEST(ExploreKeys, KeysOnAFocusedPicture)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        K kind;
        // Zero where the kind makes no use of them. All three are compared for every row, so a
        // stray value beside None or ZoomOut fails too.
        int cell, dx, dy;
    };
    const std::vector<Case> cases = {
        // The main row names the cells row by row from the top left.
        {Qt::Key_1, Qt::NoModifier, K::ZoomIn, 1, 0, 0},
        {Qt::Key_3, Qt::NoModifier, K::ZoomIn, 3, 0, 0},
        {Qt::Key_7, Qt::NoModifier, K::ZoomIn, 7, 0, 0},
        {Qt::Key_9, Qt::NoModifier, K::ZoomIn, 9, 0, 0},
        // The keypad names them as its keys lie.
        {Qt::Key_7, Qt::KeypadModifier, K::ZoomIn, 1, 0, 0},
        {Qt::Key_9, Qt::KeypadModifier, K::ZoomIn, 3, 0, 0},
        {Qt::Key_5, Qt::KeypadModifier, K::ZoomIn, 5, 0, 0},
        {Qt::Key_4, Qt::KeypadModifier, K::ZoomIn, 4, 0, 0},
        {Qt::Key_1, Qt::KeypadModifier, K::ZoomIn, 7, 0, 0},
        {Qt::Key_3, Qt::KeypadModifier, K::ZoomIn, 9, 0, 0},
        {Qt::Key_0, Qt::NoModifier, K::None, 0, 0, 0},
        {Qt::Key_5, Qt::ControlModifier, K::None, 0, 0, 0},
        {Qt::Key_Minus, Qt::NoModifier, K::ZoomOut, 0, 0, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, K::ZoomOut, 0, 0, 0},
        {Qt::Key_Left, Qt::NoModifier, K::Move, 0, -1, 0},
        {Qt::Key_Down, Qt::NoModifier, K::Move, 0, 0, 1},
        {Qt::Key_Up, Qt::ShiftModifier, K::Move, 0, 0, -10},
        {Qt::Key_Right, Qt::ShiftModifier, K::Move, 0, 10, 0},
        {Qt::Key_Left, Qt::AltModifier, K::None, 0, 0, 0},  // Back, a page key
        {Qt::Key_Return, Qt::NoModifier, K::Press, 0, 0, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, K::Press, 0, 0, 0},
        {Qt::Key_Space, Qt::NoModifier, K::Press, 0, 0, 0},
        {Qt::Key_A, Qt::NoModifier, K::None, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Names the key combination in a failure message, as one loop serves the whole table.
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        const ExploreKey k = PictureKey(Key(c.key, c.mods));
        EXPECT_EQ(k.kind, c.kind);
        EXPECT_EQ(k.cell, c.cell);
        EXPECT_EQ(k.dx, c.dx);
        EXPECT_EQ(k.dy, c.dy);
    }
}

TEST(ExploreKeys, KeysOnThePageAndInTheFieldsForC)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        K outside;  // focus anywhere but a field for C
        K inField;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Left, Qt::AltModifier, K::Back, K::Back},
        {Qt::Key_Right, Qt::AltModifier, K::Forward, K::Forward},
        {Qt::Key_Backspace, Qt::NoModifier, K::Back, K::None},
        {Qt::Key_C, Qt::ControlModifier, K::Copy, K::None},
        {Qt::Key_V, Qt::ControlModifier, K::Paste, K::None},
        {Qt::Key_Insert, Qt::ShiftModifier, K::Paste, K::None},
        {Qt::Key_Left, Qt::NoModifier, K::None, K::None},
        {Qt::Key_Backspace, Qt::ShiftModifier, K::None, K::None},
        // The orbit view's keys, also as the Russian layout reports them: Щ and А.
        {Qt::Key_O, Qt::NoModifier, K::OrbitView, K::None},
        {Qt::Key_O, Qt::ShiftModifier, K::OrbitView, K::None},
        {0x0429, Qt::NoModifier, K::OrbitView, K::None},
        {0x0449, Qt::NoModifier, K::OrbitView, K::None},
        {Qt::Key_O, Qt::ControlModifier, K::None, K::None},
        {Qt::Key_F, Qt::NoModifier, K::OrbitStep, K::None},
        {0x0410, Qt::NoModifier, K::OrbitStep, K::None},
        {0x0430, Qt::NoModifier, K::OrbitStep, K::None},
        {Qt::Key_F, Qt::AltModifier, K::None, K::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        // The same press is asked about twice with only the field flag changed: Alt+Left gives
        // Back both times, while a bare Backspace gives Back outside and None in a field, where it
        // edits the text.
        EXPECT_EQ(PageKey(Key(c.key, c.mods), false).kind, c.outside);
        EXPECT_EQ(PageKey(Key(c.key, c.mods), true).kind, c.inField);
    }
}
