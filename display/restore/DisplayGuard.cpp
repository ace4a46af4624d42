/*
 * Spawns the helper and sends it one-line orders over a socket pair. Arm starts it when there is
 * none yet and sends the ticket, Disarm withdraws the order, and the destructor closes the socket
 * and reaps the child. socket_ and pid_ are set together once the spawn has succeeded, so a
 * negative socket_ means that no helper was started.
 */
#include "display/restore/DisplayGuard.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The descriptor on which the helper reads its messages.
constexpr int HelperChannel = 3;

std::string Directory(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

DisplayGuard::DisplayGuard(std::string helper) : helper_(helper.empty() ? HelperPath() : std::move(helper)) {}

DisplayGuard::~DisplayGuard()
{
    // Closing has to come before the wait: the helper reads until end of file, and waiting first
    // would block both processes forever.
    if (socket_ >= 0)
        close(socket_);
    if (pid_ > 0) {
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

std::string DisplayGuard::HelperPath()
{
    char self[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    self[length] = '\0';
    return Directory(self) + "/kestrane-display-guard";
}

bool DisplayGuard::Start()
{
    if (helper_.empty() || access(helper_.c_str(), X_OK) != 0) {
        // Each Arm without a helper comes through here again, but the message is printed once per
        // process.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "kestrane: %s is missing; the display is put back only when the program ends by itself or by a signal\n",
                         helper_.empty() ? "kestrane-display-guard" : helper_.c_str());
        }
        return false;
    }
    int ends[2];
    // Close-on-exec keeps our end out of other programs we start; a copy there would hold the
    // channel open after our end.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // dup2 onto the same number would keep close-on-exec set on the helper's end.
    if (ends[1] == HelperChannel) {
        // Takes the lowest free number from 4 up, so that the dup2 below really copies and leaves
        // descriptor 3 open across exec.
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, HelperChannel + 1);
        close(ends[1]);
        ends[1] = moved;
        if (moved < 0) {
            close(ends[0]);
            return false;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, ends[1], HelperChannel);
    // Its own session: a Ctrl+C or a hang-up aimed at our terminal's process group must not
    // take the helper down with us. Signals are as at a fresh start.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* argv[] = {helper_.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, helper_.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With our copy of the helper's end gone, sending to a dead helper fails instead of filling a
    // buffer nobody reads.
    close(ends[1]);
    if (failed) {
        close(ends[0]);
        return false;
    }
    socket_ = ends[0];
    pid_ = pid;
    return true;
}

bool DisplayGuard::Send(const std::string& message)
{
    if (socket_ < 0)
        return false;
    // A stream socket may accept part of a message, so the rest is sent from where it stopped.
    size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL: a helper that died must not take us with it through SIGPIPE.
        const ssize_t n = send(socket_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

bool DisplayGuard::Arm(const std::string& ticket)
{
    if (socket_ < 0 && !Start())
        return false;
    // The newline completes the order; the helper ignores an unfinished line at end of file.
    return Send("A " + ticket + "\n");
}

void DisplayGuard::Disarm()
{
    // Without a helper Send just returns false, so a Disarm before the first Arm does nothing.
    Send("D\n");
}
