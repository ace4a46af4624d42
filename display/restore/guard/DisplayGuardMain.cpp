// kestrane-display-guard: started by the program before its first display switch. It reads
// "A <ticket>" (restore when the program ends: leave the record of the user's configuration
// for the instance the ticket names, or put back what the ticket lists when that record no
// longer holds the instance) and "D" (nothing to restore) from descriptor 3; when the program
// ends, the descriptor reaches end of file and the helper does what it was last told. The
// display is the one the program itself uses, named in the ticket, never $DISPLAY.
#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include <unistd.h>

#include "display/restore/GuardTicket.h"
#include "display/restore/SharedOriginal.h"

int main()
{
    // The program's own endings reach us only as end of file; signals meant for the program's
    // process group, or a stray kill by name, must not stop us before we restore.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    std::optional<GuardTicket> armed;
    std::string line;
    char buffer[4096];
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
            if (line.rfind("A ", 0) == 0) {
                // A ticket we cannot read keeps the last good one.
                if (std::optional<GuardTicket> ticket = DecodeTicket(line.substr(2)))
                    armed = std::move(ticket);
            } else if (line == "D") {
                armed.reset();
            }
            line.clear();
        }
    }
    if (!armed)
        return 0;
    SharedOriginal shared(armed->DisplayName);
    if (!shared.Ok())
        return 1;
    return shared.Leave({armed->Window, armed->Token}, armed->Own, armed->Seen) ? 0 : 1;
}
