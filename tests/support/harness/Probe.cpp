/*
 * Starts a Process with pipes for its input and output, so that a test can talk to it through Send
 * and ReadLine.
 */
#include "tests/support/harness/Probe.h"

#include <csignal>

namespace harness {

namespace {

Process::Setup Talking(const std::vector<std::string>& environment)
{
    Process::Setup setup;
    setup.environment = environment;
    setup.pipes = true;
    // With SIGKILL the destructor's Stop reaps at once, without the ten seconds another signal may
    // take.
    setup.endSignal = SIGKILL;
    return setup;
}

std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& arguments)
{
    // The program's name comes first, since argv[0] is also what gets executed.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

} // namespace

Probe::Probe(const std::string& program, const std::vector<std::string>& arguments, const std::string& displayName)
    : Probe(program, arguments, std::vector<std::string>{"DISPLAY=" + displayName, "QT_QPA_PLATFORM=xcb"})
{
}

Probe::Probe(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment)
    : Process(Command(program, arguments), Talking(environment))
{
}

} // namespace harness
