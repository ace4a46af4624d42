#pragma once

#include <functional>
#include <string>

#include <QSocketNotifier>

// The probe's half of its talk with the test: each line the test sends on standard input,
// without its newline, handed over from the event loop; `ended` when the test closed it.
class ProbeInput {
public:
    explicit ProbeInput(std::function<void(const std::string&)> line, std::function<void()> ended = {});

private:
    QSocketNotifier notifier_;
    std::string pending_;
    std::function<void(const std::string&)> line_;
    std::function<void()> ended_;
};
