// The program's window names itself by its desktop entry on a Wayland compositor that the test
// starts: the app id it sends is the entry's name, as GNOME's and KDE's docks match it.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "tests/support/harness/Probe.h"
#include "tests/support/harness/TestDisplay.h"

TEST(WaylandWindow, AppIdIsTheDesktopEntrysName)
{
    const auto display = harness::TestDisplay::Start({harness::TestDisplay::Kind::Weston, 1280, 1024, 1});
    if (!display->Ok())
        GTEST_SKIP() << display->Failure();
    std::vector<std::string> environment = display->Environment();
    // libwayland writes every request the program sends to its standard error, which the
    // probe's output is not; it goes to a file read below.
    const std::string log = testing::TempDir() + "kestrane-wayland-debug.log";
    environment.push_back("WAYLAND_DEBUG=1");
    harness::Probe program("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", KESTRANE_BIN, log}, environment);
    ASSERT_TRUE(program.Started());
    // The app id goes out with the window's first commit, before anything is shown.
    std::string requests;
    for (int i = 0; i < 300 && requests.find("set_app_id") == std::string::npos; ++i) {
        usleep(50000);
        std::ifstream in(log);
        requests.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    program.Signal(SIGTERM);
    int status = 0;
    EXPECT_TRUE(program.WaitWithin(10000, status));
    EXPECT_NE(requests.find("xdg_toplevel@"), std::string::npos) << "the program did not run as a Wayland client";
    EXPECT_NE(requests.find("set_app_id(\"org.kestrane.Kestrane\")"), std::string::npos);
}
