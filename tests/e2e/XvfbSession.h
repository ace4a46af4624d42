#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

// A virtual X server of its own for one test, and a program started on it.
class XvfbSession {
public:
    // Starts Xvfb with one screen of the given size; Ok() tells whether it came up.
    XvfbSession(int width, int height);
    ~XvfbSession();

    bool Ok() const { return display_ != nullptr; }
    const std::string& Name() const { return name_; }
    _XDisplay* Display() const { return display_; }

    // Starts a program on this server in `dir`; returns its pid.
    pid_t Start(const std::string& program, const std::string& dir);
    // Waits (bounded) for a top-level window with this title to be mapped; 0 if none came.
    unsigned long WaitForWindow(const std::string& title, int attempts = 600);
    // The whole screen as 0xRRGGBB words, row by row.
    std::vector<unsigned> Screenshot(int& width, int& height);
    // Ends a started program; returns its exit status as waitpid reports it.
    int Stop(pid_t pid, int signal);

private:
    pid_t server_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
};
