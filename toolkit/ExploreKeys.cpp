/*
 * Maps a key event to an action without acting on it or keeping state. PageKey covers the history,
 * the clipboard and the orbit keys; PictureKey covers the cells, zooming out and the keyboard
 * pointer. Both set the keypad flag aside before they compare modifiers, and a default ExploreKey
 * means the key is not theirs.
 */
#include "toolkit/ExploreKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Qt reports a letter key by the upper-case letter the layout gives it; the lower case is
// taken too, for platforms that report that.
bool IsKey(int key, Qt::Key latin, char16_t cyrillicUpper)
{
    // In this Cyrillic range a lower-case letter lies 0x20 above its capital: 0x0429 gives 0x0449.
    return key == latin || key == cyrillicUpper || key == cyrillicUpper + 0x20;
}

bool Plain(Qt::KeyboardModifiers mods) { return mods == Qt::NoModifier || mods == Qt::ShiftModifier; }

}  // namespace

ExploreKey PageKey(const QKeyEvent& e, bool inCField)
{
    using K = ExploreKey::Kind;
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::AltModifier && e.key() == Qt::Key_Left)
        return {K::Back};
    if (mods == Qt::AltModifier && e.key() == Qt::Key_Right)
        return {K::Forward};
    // Must stay below the two history keys and above the rest, which a field keeps for itself.
    if (inCField)
        return {};
    if (mods == Qt::NoModifier && e.key() == Qt::Key_Backspace)
        return {K::Back};
    if (e.matches(QKeySequence::Copy))
        return {K::Copy};
    if (e.matches(QKeySequence::Paste))
        return {K::Paste};
    if (Plain(mods) && IsKey(e.key(), Qt::Key_O, u'\u0429'))  // Щ
        return {K::OrbitView};
    if (Plain(mods) && IsKey(e.key(), Qt::Key_F, u'\u0410'))  // А
        return {K::OrbitStep};
    return {};
}

ExploreKey PictureKey(const QKeyEvent& e)
{
    using K = ExploreKey::Kind;
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    const int key = e.key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        const int digit = key - Qt::Key_0;
        if (!keypad)
            return {K::ZoomIn, digit};
        // The keypad's rows run 7 8 9 / 4 5 6 / 1 2 3 from the top.
        const int row = 2 - (digit - 1) / 3;
        const int column = (digit - 1) % 3;
        // Keypad 7 has row 2 - 6 / 3 = 0 and column 0, so cell 1; keypad 3 has row 2 and column 2,
        // so cell 9.
        return {K::ZoomIn, 3 * row + column + 1};
    }
    // Alt+Left ends here, so it never moves the pointer.
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return {};
    const int step = mods == Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Minus:
        return {K::ZoomOut};
    case Qt::Key_Left:
        return {K::Move, 0, -step, 0};
    case Qt::Key_Right:
        return {K::Move, 0, step, 0};
    case Qt::Key_Up:
        return {K::Move, 0, 0, -step};
    case Qt::Key_Down:
        return {K::Move, 0, 0, step};
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return mods == Qt::NoModifier ? ExploreKey{K::Press} : ExploreKey{};
    default:
        return {};
    }
}
