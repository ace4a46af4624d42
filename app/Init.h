#pragma once

class QMargins;
class QRect;
class TForm1;

// Fits the main window, frame included, to the room the desktop gives it (the primary
// monitor's work area, read afresh; on a room wider than the explorer page can use, the
// usable part of it, centred; on a room taller than it can use, the usable part at its top)
// and places every control of the explorer page from the page's size. Reaches the window
// through Form1, which must be set.
void ArrangeForm();
// The same for the window's own place and outer size, when the window manager or the user
// has given it another size; a page wider or taller than usable is laid out at the usable
// width (centred) or height (at the top).
void ArrangeFormInPlace();
// The placing steps alone, for exactly this room (outer size, frame included).
void ArrangeFormIn(const QRect& room);

// The part of a room (outer size, frame included) that the window takes: the whole room, or
// on a room wider than its height can use, the usable width of it, centred; on a room taller
// than its width can use, the usable height of it, at the top.
QRect UsableRoom(TForm1* f, const QRect& room, const QMargins& frame);
