#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/support/harness/Process.h"
#include "tests/support/harness/TestDisplay.h"

struct _XDisplay;

namespace harness {

// A virtual X server (Xvfb) with one screen, and programs started on it.
class XvfbDisplay : public TestDisplay {
public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay() override;

    // Its name (":N").
    const std::string& Name() const { return name_; }
    // The test's own connection to it.
    _XDisplay* Display() const { return display_; }
    // Qt clients at this scale: told by QT_SCALE_FACTOR, or by the server's Xft.dpi.
    void Scale(int scale, bool xftDpi);

    // Starts a program on this server in `dir`; returns its pid.
    pid_t Start(const std::string& program, const std::string& dir);
    // Waits (bounded) for a top-level window with this title to be mapped; 0 if none came.
    unsigned long WaitForWindow(const std::string& title, int attempts = 600);
    // The whole screen as 0xRRGGBB words, row by row.
    std::vector<unsigned> Screenshot(int& width, int& height);
    // Ends a started program; returns its exit status as waitpid reports it.
    int Stop(pid_t pid, int signal);

private:
    std::unique_ptr<Process> server_;
    std::vector<std::unique_ptr<Process>> programs_;
    std::string name_;
    _XDisplay* display_ = nullptr;
};

} // namespace harness
