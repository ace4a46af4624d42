#pragma once

#include <QSize>

class TForm1;

// Half of w rounded to nearest, an exact half going to the even neighbour: the width of each
// picture's half of the page.
int HalfEven(int w);

// The smallest client size of the window at which the layout leaves no two controls of the
// explorer page overlapping (the pairs it lays over each other on purpose aside) and every
// radio button whole. Read from the controls' sizes as they now stand.
QSize MinimumClientSize(TForm1* f);

// The widest explorer page of the given height whose strip under the pictures is as high as
// the smallest page's, so that it still holds the colour groups, the manual-entry column and
// the sketch; never narrower than the smallest page. A wider page of that height would only
// squeeze the strip (a room wide for its height, as a 16:9 screen is).
int UsablePageWidth(TForm1* f, int pageHeight);

// The tallest explorer page of the given width whose sketch box, anchored at the lower right
// and as high as the strip under the pictures, stays clear of the Julia picture's buttons,
// «Разрешение» and the manual-entry column (2 pixels apart, as at the smallest size), and so of
// the colour groups left of them; never lower than a page whose strip holds the colour groups.
// A taller page of that width would only spread the sketch box left over them (a room tall
// for its width: a narrow window, a half-screen tile, a portrait monitor).
int UsablePageHeight(TForm1* f, int pageWidth);
