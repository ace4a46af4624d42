#pragma once

#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

// A program the tests start: a server, a window manager, a helper, or the program itself.
// Every wait on it is bounded, so that a broken program fails its test instead of hanging the
// run; one still running when the object goes is ended with everything it started.
class Process {
public:
    struct Setup {
        // "NAME=value" replaces what the test's own environment says of NAME; "NAME" alone
        // removes it.
        std::vector<std::string> environment;
        std::string workingDir;
        // Standard input and output are pipes to the test (Send, ReadLine); otherwise both,
        // and standard error, go to /dev/null or to `log`.
        bool pipes = false;
        std::string log;
        // With pipes: standard error goes into the output pipe too.
        bool errorsToOutput = false;
        // Without pipes: standard output and error stay the test's own.
        bool keepOutput = false;
        // A pipe on descriptor 3 on which the program tells one line once (an X server its
        // display number, a bus its address); read with ReadNotice.
        bool notice = false;
        // A session of its own (setsid): ended with everything it started.
        bool ownSession = false;
        // Run as this user and group instead (root only).
        uid_t user = uid_t(-1);
        // What ends it when the object goes; after a bounded wait it is killed.
        int endSignal = SIGTERM;
    };

    Process(const std::vector<std::string>& argv, const Setup& setup);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The next line the program writes (with its newline); empty when it ended, or wrote
    // nothing within `milliseconds`.
    std::string ReadLine(int milliseconds = 300000);
    bool Send(const std::string& line);
    // The line told on descriptor 3, without its newline; empty if none came in time.
    std::string ReadNotice(int milliseconds = 20000);

    void Signal(int signal);
    // Waits for the program to end and returns its wait status.
    int Wait();
    // Waits at most `milliseconds` for the program to end; false, and the program killed, when
    // it did not. Only a bound on a broken program, never a measure of speed.
    bool WaitWithin(int milliseconds, int& status);
    // Whether it has ended by now (its status then in `status`).
    bool Ended(int& status);
    // Sends `signal` (to its whole session when it has one) and waits a bounded time, then
    // kills it; its wait status.
    int Stop(int signal);

    // Runs a command to its end; its exit status (-1 when it did not exit) and, in `output`,
    // what it wrote on its standard output and error.
    static int Run(const std::vector<std::string>& argv, std::string* output = nullptr,
                   const std::vector<std::string>& environment = {});

private:
    void SignalAll(int signal);

    pid_t pid_ = 0;
    bool ownSession_ = false;
    int endSignal_ = SIGTERM;
    int input_ = -1;
    int output_ = -1;
    int notice_ = -1;
    std::string pending_;
};

} // namespace harness
