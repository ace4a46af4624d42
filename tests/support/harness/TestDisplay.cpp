/*
 * Turns a Room into a display of the kind it names, constructed and handed to the caller, who owns
 * it. One that failed to come up is returned too, so Ok has to be checked before use.
 */
#include "tests/support/harness/TestDisplay.h"

#include "tests/support/harness/KWinDisplay.h"
#include "tests/support/harness/MutterDisplay.h"
#include "tests/support/harness/SwayDisplay.h"
#include "tests/support/harness/WestonDisplay.h"
#include "tests/support/harness/XorgDummyDisplay.h"
#include "tests/support/harness/XvfbDisplay.h"

namespace harness {

TestDisplay::~TestDisplay() = default;

std::unique_ptr<TestDisplay> TestDisplay::Start(const Room& room)
{
    switch (room.kind) {
    case Kind::Xvfb: {
        auto x = std::make_unique<XvfbDisplay>(room.width, room.height);
        // Scaling is left out when the server failed, and the failed display still goes back to
        // the caller.
        if (x->Ok())
            x->Scale(room.scale, room.xftDpi);
        return x;
    }
    case Kind::XorgDummy:
        return std::make_unique<XorgDummyDisplay>(
            std::vector<std::string>{std::to_string(room.width) + "x" + std::to_string(room.height)});
    case Kind::Weston:
        return std::make_unique<WestonDisplay>(room.width, room.height, room.scale, room.xwayland);
    // The room's scale is not passed on here, nor for XorgDummy.
    case Kind::Mutter:
        return std::make_unique<MutterDisplay>(room.width, room.height, room.xwayland);
    case Kind::Sway:
        return std::make_unique<SwayDisplay>(room.width, room.height, room.scale, room.xwayland);
    case Kind::KWin:
        return std::make_unique<KWinDisplay>(room.width, room.height, room.scale, room.xwayland);
    }
    // Reached only by a kind without a case above.
    return nullptr;
}

} // namespace harness
