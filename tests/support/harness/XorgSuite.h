#pragma once

#include <QSize>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include "tests/support/harness/ProcessEnd.h"
#include "tests/support/harness/XorgDummyDisplay.h"

namespace harness {

// Tests that share one Xorg dummy server, started at 1024x768 with the eight standard sizes;
// each test starts from that size, or skips when no server could start.
template <class Base = testing::Test>
class XorgSuite : public Base {
protected:
    static void SetUpTestSuite() { server_ = new XorgDummyDisplay(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_->Ok())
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

    static inline XorgDummyDisplay* server_ = nullptr;
};

} // namespace harness
