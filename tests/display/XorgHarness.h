#pragma once

// What the real-X tests share: an Xorg server on the dummy video driver started for the test,
// and a program started on it with pipes to its standard input and output.
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QSize>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>

// Sizes in failure messages as WxH.
void PrintTo(const QSize& size, std::ostream* out);

namespace xorgtest {

// An Xorg server of the test's own, started through scripts/xorg-dummy; stopped with the
// object.
class XorgServer {
public:
    // sizes: what the server offers ("800x600"), the first at start; empty: the eight
    // standard sizes, starting at 1024x768.
    explicit XorgServer(const std::vector<std::string>& sizes = {});
    ~XorgServer();

    XorgServer(const XorgServer&) = delete;
    XorgServer& operator=(const XorgServer&) = delete;

    bool Running() const { return failure_.empty(); }
    // Why the server is not running, for the skip message.
    const std::string& Failure() const { return failure_; }
    const std::string& Name() const { return name_; }

    // The screen's size as a new client sees it.
    QSize Size() const;
    // The sizes that xrandr lists for the primary output.
    std::vector<std::pair<int, int>> OfferedSizes() const;
    // The root-relative geometry of a window as the server has it.
    bool WindowGeometry(unsigned long window, int& x, int& y, int& width, int& height) const;
    // Has the server drop the connection that owns the window.
    void KillClient(unsigned long window) const;

private:
    std::string dir_;
    std::string name_;
    std::string failure_;
};

// A program on the server, Qt on X. One still running when the object goes (a failed
// assertion) is killed, so the next test starts clean.
class Probe {
public:
    Probe(const std::string& program, const std::vector<std::string>& arguments, const std::string& displayName);
    // On any display: `environment` ("NAME=value") replaces what the test's own environment
    // says of those names.
    Probe(const std::string& program, const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment);
    ~Probe();

    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Started() const { return pid_ > 0; }
    // The next line the program writes; empty when it ended without one.
    std::string ReadLine();
    bool Send(const std::string& line);
    void Signal(int signal);
    // Waits for the program to end and returns its wait status.
    int Wait();
    // Waits at most `milliseconds` for the program to end; false, and the program killed, when
    // it did not. Only a bound on a broken program, never a measure of speed.
    bool WaitWithin(int milliseconds, int& status);

private:
    pid_t pid_ = 0;
    int input_ = -1;
    FILE* output_ = nullptr;
};

// Waits until the process with this id has ended (it need not be our child). Taken while
// the process is known to be alive, so the id names that very process. False if it did not
// end within the bound, which only keeps a broken process from hanging the run.
class ProcessEnd {
public:
    explicit ProcessEnd(pid_t pid);
    ~ProcessEnd();
    bool Wait();

private:
    int fd_ = -1;
};

// Tests that share one server, started at 1024x768 with the eight standard sizes; each test
// starts from that size, or skips when no server could start.
template <class Base = testing::Test>
class XorgSuite : public Base {
protected:
    static void SetUpTestSuite() { server_ = new XorgServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_->Running())
            GTEST_SKIP() << server_->Failure();
        ASSERT_EQ(server_->Size(), QSize(1024, 768)) << "the previous test left the screen switched";
    }

    // The probe ended as expected (by that signal, or with that exit code), the guard it
    // started, if any, has ended, and the screen is back at its start-up size.
    static void ExpectEndedAndRestored(int status, bool bySignal, int code, int guardPid, ProcessEnd& guardEnd)
    {
        if (bySignal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == code) << "wait status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == code) << "wait status " << status;
        }
        if (guardPid > 0) {
            EXPECT_TRUE(guardEnd.Wait()) << "the guard process did not end";
        }
        EXPECT_EQ(server_->Size(), QSize(1024, 768));
    }

    static inline XorgServer* server_ = nullptr;
};

// Asks `done` every tenth of a second until it holds, for at most `seconds`; its last answer.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 20)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

} // namespace xorgtest
