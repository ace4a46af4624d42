/*
 * Keeps one display check for the whole process; while none is set, every window counts as ready.
 */
#include "toolkit/FramePacer.h"

#include <utility>

namespace {

FramePacer::ReadyCheck& ReadyHook()
{
    static FramePacer::ReadyCheck check;
    return check;
}

}  // namespace

void FramePacer::SetDisplayReady(ReadyCheck check)
{
    ReadyHook() = std::move(check);
}

bool FramePacer::DisplayReady(QWidget& window)
{
    const ReadyCheck& check = ReadyHook();
    return !check || check(window);
}
