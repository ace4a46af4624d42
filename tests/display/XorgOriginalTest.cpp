// The user's display comes back exactly as it was, on a real X server (Xorg on the dummy
// driver), with one or two instances of the program that start, switch and end in turn, by
// closing or by SIGKILL: the mode itself (so its refresh rate), the position, the rotation and
// the screen size in pixels and millimetres. A run that never switched sets nothing at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "XorgHarness.h"

// Last: Xlib's macros clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

extern char** environ;

namespace {

using xorgtest::Probe;
using xorgtest::ProcessEnd;
using xorgtest::XorgServer;

// What the primary output (or the first one) shows, read on a fresh connection of the test's
// own.
struct Shown {
    unsigned long Mode = 0;
    int X = 0;
    int Y = 0;
    unsigned Rotation = 0;
    int Width = 0;
    int Height = 0;
    int MmWidth = 0;
    int MmHeight = 0;

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out)
{
    *out << "mode 0x" << std::hex << s.Mode << std::dec << " at " << s.X << "," << s.Y << " rotation " << s.Rotation
         << ", screen " << s.Width << "x" << s.Height << " (" << s.MmWidth << "x" << s.MmHeight << " mm)";
}

struct Snapshot {
    Shown shown;
    std::string output;
    // When the server's configuration was last set (any mode set or screen resize).
    unsigned long setTime = 0;
};

Snapshot Read(const std::string& name)
{
    Snapshot snapshot;
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return snapshot;
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    snapshot.shown.Width = DisplayWidth(display, screen);
    snapshot.shown.Height = DisplayHeight(display, screen);
    snapshot.shown.MmWidth = DisplayWidthMM(display, screen);
    snapshot.shown.MmHeight = DisplayHeightMM(display, screen);
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root)) {
        snapshot.setTime = resources->timestamp;
        RROutput primary = XRRGetOutputPrimary(display, root);
        if (primary == None && resources->noutput > 0)
            primary = resources->outputs[0];
        if (XRROutputInfo* output = primary != None ? XRRGetOutputInfo(display, resources, primary) : nullptr) {
            snapshot.output = output->name;
            if (output->crtc != None) {
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                    snapshot.shown.Mode = crtc->mode;
                    snapshot.shown.X = crtc->x;
                    snapshot.shown.Y = crtc->y;
                    snapshot.shown.Rotation = crtc->rotation;
                    XRRFreeCrtcInfo(crtc);
                }
            }
            XRRFreeOutputInfo(output);
        }
        XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return snapshot;
}

// Counts what the server tells clients when the display's configuration changes.
class ChangeWatch {
public:
    explicit ChangeWatch(const std::string& name) : display_(XOpenDisplay(name.c_str()))
    {
        if (!display_)
            return;
        int errorBase = 0;
        XRRQueryExtension(display_, &eventBase_, &errorBase);
        const Window root = DefaultRootWindow(display_);
        XRRSelectInput(display_, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        XSelectInput(display_, root, StructureNotifyMask);
        XSync(display_, False);
    }
    ~ChangeWatch()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    // Every program has ended and synced with the server before this is asked.
    int Changes()
    {
        if (!display_)
            return -1;
        XSync(display_, False);
        int count = 0;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            // Not the client messages that programs send to the root window.
            if (event.type == ConfigureNotify || event.type == eventBase_ + RRScreenChangeNotify
                || event.type == eventBase_ + RRNotify)
                ++count;
        }
        return count;
    }

private:
    Display* display_;
    int eventBase_ = 0;
};

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot run " + command;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    return status == 0 ? std::string() : command + ": " + output;
}

struct Scenario {
    const char* name;
    // The user's configuration before the first instance starts: a mode by name, and the
    // screen's size when it is larger than the mode.
    const char* mode;
    const char* screen;
    // "start A": an instance starts (and switches nothing); "switch A 800x600"; "end A": it
    // ends by the ending under test; "expect 640x480": the screen's size at that point.
    std::vector<std::string> steps;
    // No request changed the configuration at all (no mode set, no screen resize).
    bool setsNothing;
};

struct Ending {
    const char* name;
    bool kill;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

// One server for every case: the standard sizes it has room for, 1024x768 also at 75 Hz.
class XorgOriginal : public xorgtest::XorgSuite<testing::TestWithParam<std::tuple<Scenario, Ending>>> {
protected:
    void TearDown() override
    {
        // The next case starts clean even when this one failed half-way.
        probes_.clear();
        if (server_->Running())
            UserSets("1024x768", "1024x768");
    }

    // What a user does with xrandr.
    static void UserSets(const std::string& mode, const std::string& screen)
    {
        const std::string output = Read(server_->Name()).output;
        const std::string failure = RunCommand("xrandr -d " + server_->Name() + " --output " + output + " --mode " + mode
                                        + " --fb " + screen);
        ASSERT_EQ(failure, "");
    }

    void Step(const std::string& step, bool kill)
    {
        std::istringstream words(step);
        std::string verb;
        std::string who;
        std::string size;
        words >> verb >> who >> size;
        if (verb == "expect") {
            EXPECT_EQ(server_->Size(), QSize(std::stoi(who.substr(0, who.find('x'))),
                                             std::stoi(who.substr(who.find('x') + 1))))
                << "after the steps before \"" << step << "\"";
            return;
        }
        if (verb == "start") {
            auto probe = std::make_unique<Probe>(EXIT_PROBE, std::vector<std::string>{"-"}, server_->Name());
            ASSERT_TRUE(probe->Started());
            const std::string line = probe->ReadLine();
            ASSERT_EQ(line.rfind("started ", 0), 0u) << who << " said: " << line;
            probes_[who].probe = std::move(probe);
            return;
        }
        ASSERT_TRUE(probes_.count(who)) << step;
        Instance& instance = probes_[who];
        if (verb == "switch") {
            ASSERT_TRUE(instance.probe->Send("switch " + size));
            const std::string line = instance.probe->ReadLine();
            ASSERT_EQ(std::sscanf(line.c_str(), "switched %d", &instance.guard), 1) << who << " said: " << line;
            instance.guardEnd = std::make_unique<ProcessEnd>(instance.guard);
            return;
        }
        ASSERT_EQ(verb, "end") << step;
        if (kill) {
            instance.probe->Signal(SIGKILL);
        } else {
            ASSERT_TRUE(instance.probe->Send("close"));
        }
        const int status = instance.probe->Wait();
        if (kill) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << who << ": wait status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << who << ": wait status " << status;
        }
        // Whatever the guard does happens before the next step.
        if (instance.guardEnd) {
            EXPECT_TRUE(instance.guardEnd->Wait()) << who << "'s guard did not end";
        }
        probes_.erase(who);
    }

    struct Instance {
        std::unique_ptr<Probe> probe;
        int guard = 0;
        std::unique_ptr<ProcessEnd> guardEnd;
    };
    std::map<std::string, Instance> probes_;
};

TEST_P(XorgOriginal, UsersConfigurationComesBackExactly)
{
    const auto& [scenario, ending] = GetParam();
    ASSERT_NO_FATAL_FAILURE(UserSets(scenario.mode, scenario.screen));
    const Snapshot user = Read(server_->Name());
    ChangeWatch watch(server_->Name());

    for (const std::string& step : scenario.steps)
        ASSERT_NO_FATAL_FAILURE(Step(step, ending.kill));

    const Snapshot after = Read(server_->Name());
    EXPECT_EQ(after.shown, user.shown);
    if (scenario.setsNothing) {
        EXPECT_EQ(after.setTime, user.setTime) << "the configuration was set";
        EXPECT_EQ(watch.Changes(), 0) << "the server announced configuration changes";
    }
}

const Scenario Scenarios[] = {
    // Nothing switched: the 75 Hz mode and a screen larger than the mode stay, untouched.
    {"unswitched_75hz", "1024x768_75", "1024x768", {"start A", "end A"}, true},
    {"unswitched_screen_larger_than_mode", "1024x768", "1280x1024", {"start A", "end A"}, true},
    // One switch: the very mode (not the first of its size) and the screen size come back.
    {"switched_from_75hz", "1024x768_75", "1024x768", {"start A", "switch A 800x600", "end A"}, false},
    {"switched_from_screen_larger_than_mode", "1024x768", "1280x1024", {"start A", "switch A 800x600", "end A"},
     false},
    // B starts while A's mode is shown; A's end gives the user's back, and B, which never
    // switched, leaves it.
    {"a_switches_b_starts",
     "1024x768_75",
     "1280x1024",
     {"start A", "switch A 800x600", "start B", "end A", "expect 1280x1024", "end B"},
     false},
    // Both switch: the display shows the latest switch until the last of them ends.
    {"both_switch",
     "1024x768_75",
     "1280x1024",
     {"start A", "switch A 800x600", "start B", "switch B 640x480", "end A", "expect 640x480", "end B"},
     false},
    {"both_switch_last_starter_ends_first",
     "1024x768_75",
     "1280x1024",
     {"start A", "start B", "switch A 800x600", "switch B 640x480", "end B", "expect 640x480", "switch A 800x600",
      "end A"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, XorgOriginal,
                         testing::Combine(testing::ValuesIn(Scenarios),
                                          testing::Values(Ending{"close", false}, Ending{"sigkill", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + std::get<1>(info.param).name;
                         });

// A second X server, the one $DISPLAY names while the program is told -display: an Xvfb of
// the test's own, on a display number it picks itself.
class Xvfb {
public:
    Xvfb()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-screen"),
                        const_cast<char*>("0"), const_cast<char*>("640x480x24"), nullptr};
        const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (failed) {
            pid_ = 0;
            close(ends[0]);
            return;
        }
        std::string number;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ends[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

TEST(XorgOtherDisplay, GuardRestoresTheServerTheProgramWasToldToUse)
{
    XorgServer server({"1024x768@75", "800x600", "1024x768"});
    if (!server.Running())
        GTEST_SKIP() << server.Failure();
    Xvfb other;
    if (other.Name().empty())
        GTEST_SKIP() << "Xvfb cannot start here";
    const Snapshot user = Read(server.Name());
    const Snapshot otherBefore = Read(other.Name());

    Probe probe(EXIT_PROBE, {"-display", server.Name(), "800x600"}, other.Name());
    ASSERT_TRUE(probe.Started());
    const std::string line = probe.ReadLine();
    int guard = 0;
    unsigned long window = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "switched %d %lu", &guard, &window), 2) << "the probe said: " << line;
    EXPECT_EQ(server.Size(), QSize(800, 600));
    ProcessEnd guardEnd(guard);

    probe.Signal(SIGKILL);
    probe.Wait();
    EXPECT_TRUE(guardEnd.Wait()) << "the guard did not end";
    EXPECT_EQ(Read(server.Name()).shown, user.shown);
    EXPECT_EQ(Read(other.Name()).shown, otherBefore.shown);
}

} // namespace
