/*
 * Starts a program with fork and exec, joins it to the test by pipes, a log or /dev/null, and ends
 * it when the object goes. The process id carries the state: above 0 there is a child to signal
 * and reap, while 0 means that it never started or has been reaped. Signalling and waiting check
 * it first. Output read beyond the end of a line is kept for the next ReadLine.
 */
#include "tests/support/harness/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harness {

namespace {

// The test's environment with the setup's changes.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes)
{
    // Only names are compared: the change "DISPLAY" drops "DISPLAY=:0" and adds nothing, while
    // "DISPLAY=:1" drops it and is added below.
    const auto changed = [&changes](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const std::string& change : changes)
            if (change.substr(0, change.find('=')) == name)
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!changed(*e))
            env.emplace_back(*e);
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    return env;
}

// The null-ended array exec wants. It points into the strings, which must outlive it and stay
// unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// dup2 onto itself would leave the descriptor closed on exec.
void Place(int fd, int target)
{
    if (fd == target)
        fcntl(fd, F_SETFD, 0);
    else
        dup2(fd, target);
}

void CloseBoth(int fds[2])
{
    if (fds[0] >= 0)
        close(fds[0]);
    if (fds[1] >= 0)
        close(fds[1]);
}

} // namespace

Process::Process(const std::vector<std::string>& argv, const Setup& setup)
    : ownSession_(setup.ownSession), endSignal_(setup.endSignal)
{
    if (argv.empty())
        return;
    // Everything the child needs is made before the fork: after it, in a test with threads,
    // only calls that allocate nothing are safe.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = ChildEnvironment(setup.environment);
    const std::vector<char*> argp = Pointers(args);
    const std::vector<char*> envp = Pointers(env);
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    int notice[2] = {-1, -1};
    // Ends not yet opened are still -1, which CloseBoth skips; the process id stays 0, so Started
    // says false.
    if ((setup.pipes && (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0))
        || (setup.notice && pipe2(notice, O_CLOEXEC) != 0)) {
        CloseBoth(toChild);
        CloseBoth(fromChild);
        CloseBoth(notice);
        return;
    }
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Append mode matters because the commands sway and KWin start write to the same log: a writer
    // keeping its own offset would overwrite their lines.
    const int log = setup.log.empty() ? -1
                                      : open(setup.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    const int out = log >= 0 ? log : devnull;

    pid_ = fork();
    if (pid_ == 0) {
        if (setup.ownSession)
            setsid();
        Place(setup.pipes ? toChild[0] : devnull, STDIN_FILENO);
        if (setup.pipes)
            Place(fromChild[1], STDOUT_FILENO);
        else if (!setup.keepOutput || log >= 0)
            Place(out, STDOUT_FILENO);
        // A probe's errors stay on the test's own standard error, where a failure shows them.
        if ((!setup.pipes && !setup.keepOutput) || log >= 0)
            Place(out, STDERR_FILENO);
        else if (setup.errorsToOutput)
            Place(fromChild[1], STDERR_FILENO);
        // Placed after the standard streams, because 3 may be the number of a descriptor they are
        // copied from, and dup2 would close that one.
        if (setup.notice)
            Place(notice[1], 3);
        if (!setup.workingDir.empty() && chdir(setup.workingDir.c_str()) != 0)
            _exit(126);
        // Groups go first: once the user is no longer root, the process may not change them.
        if (setup.user != uid_t(-1) && (setgroups(0, nullptr) != 0 || setgid(setup.user) != 0 || setuid(setup.user) != 0))
            _exit(126);
        execvpe(argp[0], argp.data(), envp.data());
        // Reached only when exec fails. _exit keeps the child from running the test's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    if (devnull >= 0)
        close(devnull);
    if (log >= 0)
        close(log);
    // The child's ends are closed here; while the test held the output's write end, reading would
    // never come to an end of file.
    if (setup.pipes) {
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
    }
    if (setup.notice) {
        close(notice[1]);
        notice_ = notice[0];
    }
    // After a failed fork the id is -1; as 0 it makes Ended report true.
    if (pid_ < 0)
        pid_ = 0;
}

Process::~Process()
{
    if (pid_ > 0)
        Stop(endSignal_);
    for (const int fd : {input_, output_, notice_})
        if (fd >= 0)
            close(fd);
}

std::string Process::ReadLine(int milliseconds)
{
    // With "ab\ncd" read, this call returns "ab\n" and the next one waits for more; if the program
    // ends or the time runs out, that one returns "cd" without a newline. The time counts anew for
    // each read.
    for (;;) {
        const auto end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd p{output_, POLLIN, 0};
        char buffer[512];
        ssize_t n = 0;
        if (output_ < 0 || poll(&p, 1, milliseconds) <= 0 || (n = read(output_, buffer, sizeof buffer)) <= 0) {
            std::string rest;
            rest.swap(pending_);
            return rest;
        }
        pending_.append(buffer, std::size_t(n));
    }
}

bool Process::Send(const std::string& line)
{
    const std::string text = line + "\n";
    return input_ >= 0 && write(input_, text.data(), text.size()) == ssize_t(text.size());
}

std::string Process::ReadNotice(int milliseconds)
{
    // Read byte by byte, so that nothing after the newline is taken from the pipe.
    std::string line;
    char c = 0;
    pollfd p{notice_, POLLIN, 0};
    while (notice_ >= 0 && poll(&p, 1, milliseconds) > 0 && read(notice_, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void Process::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

void Process::SignalAll(int signal)
{
    if (pid_ <= 0)
        return;
    // setsid made the child the leader of a process group with its own id, which a negative id
    // addresses. The second kill reaches a child that has not got as far as setsid.
    if (ownSession_)
        kill(-pid_, signal);
    kill(pid_, signal);
}

int Process::Wait()
{
    int status = 0;
    // Cleared once reaped, since the system may then give the id to another process.
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
        pid_ = 0;
    return status;
}

bool Process::Ended(int& status)
{
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_)
        pid_ = 0;
    return pid_ == 0;
}

bool Process::WaitWithin(int milliseconds, int& status)
{
    // Checks every 10 ms, and once even for a bound of 0.
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        if (Ended(status))
            return true;
        usleep(10000);
    }
    SignalAll(SIGKILL);
    status = Wait();
    return false;
}

int Process::Stop(int signal)
{
    int status = 0;
    if (pid_ <= 0)
        return status;
    // Kept because reaping clears the member, and the session is still to be killed after that.
    const pid_t pid = pid_;
    SignalAll(signal);
    if (signal == SIGKILL)
        status = Wait();
    else
        WaitWithin(10000, status);
    // What it started may outlive it in its session.
    if (ownSession_)
        kill(-pid, SIGKILL);
    return status;
}

int Process::Run(const std::vector<std::string>& argv, std::string* output, const std::vector<std::string>& environment)
{
    Setup setup;
    setup.environment = environment;
    setup.pipes = true;
    setup.errorsToOutput = true;
    Process process(argv, setup);
    if (!process.Started())
        return -1;
    // A command that reads its input gets an end of file instead of waiting; -1 keeps the
    // destructor from closing the descriptor twice.
    close(process.input_);
    process.input_ = -1;
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    // Drained before the wait: a command that filled the pipe would otherwise block and never end.
    while ((n = read(process.output_, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    if (output)
        *output = text;
    const int status = process.Wait();
    // A command ended by a signal gives -1, one that could not be executed 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace harness
