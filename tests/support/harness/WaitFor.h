#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace harness {

// Asks `done` every tenth of a second until it holds, for at most `seconds`; its last answer.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 20)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

} // namespace harness
