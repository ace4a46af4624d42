#pragma once

class QKeyEvent;

// What a key does on the explorer page beyond typing C: the history, a copied place, and on a
// focused picture the nine cells, zooming out and the keyboard pointer.
struct ExploreKey {
    enum class Kind {
        None,
        Back,
        Forward,
        Copy,
        Paste,
        ZoomIn,   // into `cell`, 1..9 row by row from the top left
        ZoomOut,
        Move,     // the keyboard pointer by (dx, dy) pixels
        Press,    // what a click at the keyboard pointer does
    };
    Kind kind = Kind::None;
    int cell = 0;
    int dx = 0;
    int dy = 0;
};

// Keys anywhere on the page. In a C field only Alt+arrows go through: Backspace, Ctrl+C and
// Ctrl+V there stay the field's own.
ExploreKey PageKey(const QKeyEvent& e, bool inCField);

// Keys on a focused picture: 1..9 of the main row name the cells row by row; the numeric keypad's
// digits name them as they lie (7 top left, 3 bottom right); minus zooms out; arrows move the
// pointer one pixel, ten with Shift; Enter and Space click.
ExploreKey PictureKey(const QKeyEvent& e);
