#pragma once

// Keeps the user's screen size safe across endings of the program that skip the close
// handler. Under X a mode change outlives the program that made it, so someone has to set
// the start-up size back however the program ends.
class DisplayRestorer {
public:
    virtual ~DisplayRestorer() = default;

    // A switch is about to happen: from now on any ending must leave the screen at
    // width x height.
    virtual void Arm(int width, int height) = 0;
    // The start-up size is back: nothing is left to restore.
    virtual void Disarm() = 0;
};
