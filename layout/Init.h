#pragma once

// Fits the main window, frame included, to the room the desktop gives it (the primary
// monitor's work area, read afresh) and places every control of the explorer page from the
// page's size. Reaches the window through Form1, which must be set.
void ArrangeForm();
// The same for the window's own place and outer size, when the window manager or the user
// has given it another size.
void ArrangeFormInPlace();

// Half of w rounded to nearest, an exact half going to the even neighbour.
int HalfEven(int w);
