// kestrane-display-guard: started by the program before its first display switch. It reads
// "A <display> <member>" (restore when the program ends: leave the record of the user's
// configuration on that X display for that member) and "D" (nothing to restore) from
// descriptor 3; when the program ends, the descriptor reaches end of file and the helper does
// what it was last told. The display is the one the program itself uses, named in the
// message, never $DISPLAY.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "SharedOriginal.h"

int main()
{
    // The program's own endings reach us only as end of file; signals meant for the program's
    // process group, or a stray kill by name, must not stop us before we restore.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    bool armed = false;
    std::string displayName;
    unsigned long member = 0;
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
            char name[200] = {};
            unsigned long id = 0;
            if (std::sscanf(line.c_str(), "A %199s %lu", name, &id) == 2) {
                armed = true;
                displayName = name;
                member = id;
            } else if (line == "D") {
                armed = false;
            }
            line.clear();
        }
    }
    if (!armed)
        return 0;
    SharedOriginal shared(displayName);
    if (!shared.Ok())
        return 1;
    return shared.Leave(member) ? 0 : 1;
}
