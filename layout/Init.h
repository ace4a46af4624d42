#pragma once

// Fits the main window to the screen and places every control of the explorer page from
// the page's size. Reaches the window through Form1, which must be set.
void ArrangeForm();

// Half of w rounded to nearest, an exact half going to the even neighbour.
int HalfEven(int w);
