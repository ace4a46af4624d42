#pragma once

#include <QSize>

class TForm1;

// The smallest client size of the window at which the layout leaves no two controls of the
// explorer page overlapping (the pairs it lays over each other on purpose aside) and every
// radio button whole. Read from the controls' sizes as they now stand.
QSize MinimumClientSize(TForm1* f);
