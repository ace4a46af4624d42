#include "tests/support/probe/ProbeInput.h"

#include <utility>

#include <unistd.h>

ProbeInput::ProbeInput(std::function<void(const std::string&)> line, std::function<void()> ended)
    : notifier_(STDIN_FILENO, QSocketNotifier::Read), line_(std::move(line)), ended_(std::move(ended))
{
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] {
        // One line at a time: a line's work may run the event loop (a wait, a click), and
        // the lines after it, or the end of the input, must wait until it is done.
        notifier_.setEnabled(false);
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0)
            pending_.append(buffer, std::size_t(n));
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string text = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            line_(text);
        }
        if (n <= 0) {
            if (ended_)
                ended_();
            return;
        }
        notifier_.setEnabled(true);
    });
}
