// kestrane-display-guard: started by the program before its first display switch. It reads
// "A <width> <height>" (restore that size when the program ends) and "D" (nothing to restore)
// from descriptor 3; when the program ends, the descriptor reaches end of file and the helper
// sets the size it was last armed with.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "XRandRDisplay.h"

int main()
{
    // The program's own endings reach us only as end of file; signals meant for the program's
    // process group, or a stray kill by name, must not stop us before we restore.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    bool armed = false;
    int width = 0;
    int height = 0;
    std::string line;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(3, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            int w = 0;
            int h = 0;
            if (std::sscanf(line.c_str(), "A %d %d", &w, &h) == 2) {
                armed = true;
                width = w;
                height = h;
            } else if (line == "D") {
                armed = false;
            }
            line.clear();
        }
    }
    if (!armed)
        return 0;
    XRandRDisplay display;
    if (!display.Ok())
        return 1;
    return display.SetMode(width, height) == 0 ? 0 : 1;
}
