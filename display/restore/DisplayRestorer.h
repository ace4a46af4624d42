#pragma once

#include <string>

// Keeps the user's display safe across endings of the program that skip the close handler.
// Under X a mode change outlives the program that made it, so someone has to put the user's
// display back however the program ends.
class DisplayRestorer {
public:
    virtual ~DisplayRestorer() = default;

    // A switch is about to happen: from now on any ending must restore the display. ticket:
    // the display's RestoreTicket, what a helper needs for that.
    virtual void Arm(const std::string& ticket) = 0;
    // The display is restored: nothing is left to do.
    virtual void Disarm() = 0;
};
