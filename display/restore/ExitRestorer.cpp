#include "display/restore/ExitRestorer.h"

#include <memory>

#include <QCoreApplication>

#include "toolkit/ErrorHandler.h"

ExitRestorer::ExitRestorer(std::function<void()> restore) : restore_(std::move(restore))
{
    ExitSignals* exitSignals = ExitSignals::Current();
    if (!exitSignals) {
        ownSignals_ = std::make_unique<ExitSignals>();
        exitSignals = ownSignals_.get();
    }
    served_ = QObject::connect(exitSignals, &ExitSignals::Received, [this](int signal) {
        restore_();
        // As a shell reports a process ended by that signal. Whatever runs until the loop ends
        // (a render, queued clicks) is cut short.
        Application::EndSoon();
        QCoreApplication::exit(128 + signal);
    });
}

ExitRestorer::~ExitRestorer()
{
    QObject::disconnect(served_);
}

void ExitRestorer::Arm(const std::string& ticket)
{
    // A display that no helper can restore has nothing a helper could do.
    if (!ticket.empty())
        guard_.Arm(ticket);
}

void ExitRestorer::Disarm()
{
    guard_.Disarm();
}
