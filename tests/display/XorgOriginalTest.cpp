// The user's display comes back exactly as it was, on a real X server (Xorg on the dummy
// driver), with one or two instances of the program that start, switch and end in turn, by
// closing or by SIGKILL: the mode itself (so its refresh rate), the position, the rotation and
// the screen size in pixels and millimetres. A run that never switched sets nothing at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "display/restore/OriginalRecord.h"
#include "tests/support/harness/Probe.h"
#include "tests/support/harness/Process.h"
#include "tests/support/harness/ProcessEnd.h"
#include "tests/support/harness/XorgDummyDisplay.h"
#include "tests/support/harness/XorgSuite.h"
#include "tests/support/harness/XvfbDisplay.h"

// Last: Xlib's macros clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using harness::Probe;
using harness::ProcessEnd;
using harness::XorgDummyDisplay;

// What the outputs show, read on a fresh connection of the test's own: the screen, and each lit
// output's mode, position and rotation (which output is primary is not compared).
struct Lit {
    std::string Output;
    unsigned long Mode = 0;
    int X = 0;
    int Y = 0;
    unsigned Rotation = 0;

    bool operator==(const Lit&) const = default;
};

struct Shown {
    int Width = 0;
    int Height = 0;
    int MmWidth = 0;
    int MmHeight = 0;
    std::vector<Lit> Outputs;

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* out)
{
    *out << "screen " << s.Width << "x" << s.Height << " (" << s.MmWidth << "x" << s.MmHeight << " mm)";
    for (const Lit& lit : s.Outputs)
        *out << ", " << lit.Output << " mode 0x" << std::hex << lit.Mode << std::dec << " at " << lit.X << ","
             << lit.Y << " rotation " << lit.Rotation;
}

struct Snapshot {
    Shown shown;
    // The primary output, or the first one.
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
        const RROutput primary = XRRGetOutputPrimary(display, root);
        for (int i = 0; i < resources->noutput; ++i) {
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
            if (!output)
                continue;
            if (resources->outputs[i] == primary || (i == 0 && primary == None))
                snapshot.output = output->name;
            if (output->crtc != None) {
                if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                    if (crtc->mode != None)
                        snapshot.shown.Outputs.push_back({output->name, crtc->mode, crtc->x, crtc->y, crtc->rotation});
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
    const int status = harness::Process::Run({"sh", "-c", command}, &output);
    if (status < 0 && output.empty())
        return "cannot run " + command;
    return status == 0 ? std::string() : command + ": " + output;
}

// The ids a crafted record names: the first output, its CRTC, and its modes by size.
struct ServerIds {
    uint32_t Output = 0;
    uint32_t Crtc = 0;
    uint32_t Mode = 0;
    std::map<std::pair<int, int>, uint32_t> Modes;
};

ServerIds ReadIds(Display* display)
{
    ServerIds ids;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources || resources->noutput == 0)
        return ids;
    ids.Output = uint32_t(resources->outputs[0]);
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[0])) {
        ids.Crtc = uint32_t(output->crtc);
        if (XRRCrtcInfo* crtc = output->crtc ? XRRGetCrtcInfo(display, resources, output->crtc) : nullptr) {
            ids.Mode = uint32_t(crtc->mode);
            XRRFreeCrtcInfo(crtc);
        }
        for (int i = 0; i < resources->nmode; ++i)
            ids.Modes.emplace(std::pair(int(resources->modes[i].width), int(resources->modes[i].height)),
                              uint32_t(resources->modes[i].id));
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return ids;
}

// A record another client could leave on the root window. The base is well formed and, were it
// believed, would set the first output to 640x480: it says the display still shows what the
// program set last (the user's present configuration) and no member is left. Each kind damages
// it in one way.
void WriteRecord(const std::string& name, const std::string& kind)
{
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const Atom atom = XInternAtom(display, "_KESTRANE_ORIGINAL_DISPLAY", False);
    if (kind == "delete") {
        XDeleteProperty(display, root, atom);
        XCloseDisplay(display);
        return;
    }
    const ServerIds ids = ReadIds(display);
    OutputConfig c;
    c.Output = ids.Output;
    c.Crtc = ids.Crtc;
    c.Mode = ids.Modes.at({640, 480});
    c.ModeWidth = 640;
    c.ModeHeight = 480;
    c.ScreenWidth = 640;
    c.ScreenHeight = 480;
    c.ScreenMmWidth = 169;
    c.ScreenMmHeight = 127;
    OriginalRecord record;
    record.Outputs.push_back({c, {ids.Mode, 0, 0, 1}});
    record.AppliedWidth = DisplayWidth(display, DefaultScreen(display));
    record.AppliedHeight = DisplayHeight(display, DefaultScreen(display));
    OutputConfig& o = record.Outputs[0].Original;
    Atom type = XA_INTEGER;
    if (kind == "absurd_mode") {
        o.Mode = 0x7ffffff0;
        o.ModeWidth = o.ScreenWidth = 4000;
        o.ModeHeight = o.ScreenHeight = 3000;
    } else if (kind == "unknown_crtc") {
        o.Crtc = 0x12345;
    } else if (kind == "unknown_output") {
        o.Output = 0x12345;
    } else if (kind == "root_member") {
        // Not shown any more: believed dead, the root leaves a stale record that goes.
        record.Outputs[0].Applied = {};
        record.Members.push_back({uint32_t(root), 0});
    } else if (kind == "many_members") {
        for (uint32_t i = 0; i < 5000; ++i)
            record.Members.push_back({0x3f00000 + i, i});
    } else if (kind == "huge_screen") {
        // The user's own mode, on a screen larger than the server allows.
        o.Mode = ids.Mode;
        o.ModeWidth = 1024;
        o.ModeHeight = 768;
        o.ScreenWidth = o.ScreenHeight = 4000;
        o.ScreenMmWidth = o.ScreenMmHeight = 1058;
    } else if (kind == "unsupported_rotation") {
        // The user's own mode turned a quarter, which the dummy driver's CRTCs cannot do.
        o.Mode = ids.Mode;
        o.ModeWidth = 1024;
        o.ModeHeight = 768;
        o.Rotation = RR_Rotate_90;
        o.ScreenWidth = 768;
        o.ScreenHeight = 1024;
    } else if (kind == "wrong_type") {
        type = XA_STRING;
    }
    std::vector<long> items = record.Encode();
    if (kind == "short")
        items.pop_back();
    else if (kind == "huge")
        items.resize(200000);
    else if (kind == "unknown_version")
        items[0] += 1;
    XChangeProperty(display, root, atom, type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                    int(items.size()));
    XCloseDisplay(display);
}

struct Scenario {
    const char* name;
    // What the user has before the first instance starts, as xrandr arguments.
    const char* setup;
    // "start A": an instance starts (and switches nothing); "switch A 800x600"; "end A": it
    // ends by the ending under test; "crash A": it and its guard are killed together;
    // "expect 640x480": the screen's size at that point; "user ARGS": the user runs xrandr
    // ARGS, and what it sets is what should come back; "xrandr ARGS": the same, without
    // changing what should come back; "record KIND": another client writes the record (see
    // WriteRecord); "reuse": another client makes a window with the id of the member that
    // the record names.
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

// The user's display, as the tests start from it; on a second output only after a test lit it.
const char* const Reset = "--output DUMMY1 --off --output DUMMY0 --mode 1024x768 --pos 0x0 --rotate normal --primary "
                          "--fb 1024x768";

// One server for every case: the standard sizes it has room for, 1024x768 also at 75 Hz.
class XorgOriginal : public harness::XorgSuite<testing::TestWithParam<std::tuple<Scenario, Ending>>> {
protected:
    static void SetUpTestSuite()
    {
        XorgSuite::SetUpTestSuite();
        // A second output the two-output cases light: the dummy driver reports it connected
        // once it has modes.
        if (server_->Ok())
            for (const char* mode : {"800x600", "640x480", "1024x768"})
                RunCommand("xrandr -d " + server_->Name() + " --addmode DUMMY1 " + mode);
    }

    void TearDown() override
    {
        // The next case starts clean even when this one failed half-way.
        probes_.clear();
        for (Display* display : others_)
            XCloseDisplay(display);
        others_.clear();
        if (server_->Ok()) {
            WriteRecord(server_->Name(), "delete");
            RunCommand("xrandr -d " + server_->Name() + " " + Reset);
        }
    }

    static void Xrandr(const std::string& arguments)
    {
        ASSERT_EQ(RunCommand("xrandr -d " + server_->Name() + " " + arguments), "");
        // A query has the server probe its outputs, as a desktop's settings would: an output
        // just lit is then reported connected too.
        ASSERT_EQ(RunCommand("xrandr -d " + server_->Name() + " --query >/dev/null"), "");
    }

    // Another client gets the window id of the member the record names: a new connection takes
    // the dead instance's place on the server, and its windows the same ids.
    void ReuseMemberId()
    {
        Display* reader = XOpenDisplay(server_->Name().c_str());
        ASSERT_NE(reader, nullptr);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* raw = nullptr;
        XGetWindowProperty(reader, DefaultRootWindow(reader), XInternAtom(reader, "_KESTRANE_ORIGINAL_DISPLAY", False),
                           0, 100000, False, AnyPropertyType, &type, &format, &count, &after, &raw);
        std::optional<OriginalRecord> record;
        if (raw && format == 32)
            record = OriginalRecord::Decode(reinterpret_cast<const long*>(raw), count);
        if (raw)
            XFree(raw);
        XCloseDisplay(reader);
        ASSERT_TRUE(record && record->Members.size() == 1) << "the crash left no record with one member";
        const unsigned long wanted = record->Members[0].Window;
        for (int connections = 0; connections < 16; ++connections) {
            Display* display = XOpenDisplay(server_->Name().c_str());
            ASSERT_NE(display, nullptr);
            others_.push_back(display);
            for (int windows = 0; windows < 4096; ++windows) {
                XSetWindowAttributes attributes = {};
                const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                                    CopyFromParent, 0, &attributes);
                if (window == wanted) {
                    XSync(display, False);
                    return;
                }
                // Another client's range: try the next connection.
                if ((window ^ wanted) > 0xffff)
                    break;
            }
        }
        FAIL() << "no new client got window id " << wanted;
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
        if (verb == "user" || verb == "xrandr") {
            ASSERT_NO_FATAL_FAILURE(Xrandr(step.substr(verb.size() + 1)));
            if (verb == "user")
                user_ = Read(server_->Name());
            return;
        }
        if (verb == "record") {
            ASSERT_NO_FATAL_FAILURE(WriteRecord(server_->Name(), who));
            return;
        }
        if (verb == "reuse") {
            ASSERT_NO_FATAL_FAILURE(ReuseMemberId());
            return;
        }
        if (verb == "start") {
            auto probe = std::make_unique<Probe>(KESTRANE_PROBE, std::vector<std::string>{"restore", "-"}, server_->Name());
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
        if (verb == "crash") {
            // The guard first, so that it cannot act on the program's end.
            ASSERT_TRUE(instance.guardEnd) << who << " never switched";
            ::kill(instance.guard, SIGKILL);
            EXPECT_TRUE(instance.guardEnd->Wait()) << who << "'s guard did not end";
            instance.probe->Signal(SIGKILL);
            instance.probe->Wait();
            probes_.erase(who);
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
    // Clients of the test's own that must outlive the steps.
    std::vector<Display*> others_;
    // What the user chose last.
    Snapshot user_;
};

TEST_P(XorgOriginal, UsersConfigurationComesBackExactly)
{
    const auto& [scenario, ending] = GetParam();
    ASSERT_NO_FATAL_FAILURE(Xrandr(scenario.setup));
    user_ = Read(server_->Name());
    const Snapshot before = user_;
    ChangeWatch watch(server_->Name());

    for (const std::string& step : scenario.steps)
        ASSERT_NO_FATAL_FAILURE(Step(step, ending.kill));

    const Snapshot after = Read(server_->Name());
    EXPECT_EQ(after.shown, user_.shown);
    if (scenario.setsNothing) {
        EXPECT_EQ(after.setTime, before.setTime) << "the configuration was set";
        EXPECT_EQ(watch.Changes(), 0) << "the server announced configuration changes";
    }
}

const Scenario Scenarios[] = {
    // Nothing switched: the 75 Hz mode and a screen larger than the mode stay, untouched.
    {"unswitched_75hz", "--output DUMMY0 --mode 1024x768_75 --fb 1024x768", {"start A", "end A"}, true},
    {"unswitched_screen_larger_than_mode", "--output DUMMY0 --mode 1024x768 --fb 1280x1024", {"start A", "end A"},
     true},
    // One switch: the very mode (not the first of its size) and the screen size come back.
    {"switched_from_75hz",
     "--output DUMMY0 --mode 1024x768_75 --fb 1024x768",
     {"start A", "switch A 800x600", "end A"},
     false},
    {"switched_from_screen_larger_than_mode",
     "--output DUMMY0 --mode 1024x768 --fb 1280x1024",
     {"start A", "switch A 800x600", "end A"},
     false},
    // B starts while A's mode is shown; A's end gives the user's back, and B, which never
    // switched, leaves it.
    {"a_switches_b_starts",
     "--output DUMMY0 --mode 1024x768_75 --fb 1280x1024",
     {"start A", "switch A 800x600", "start B", "end A", "expect 1280x1024", "end B"},
     false},
    // Both switch: the display shows the latest switch until the last of them ends.
    {"both_switch",
     "--output DUMMY0 --mode 1024x768_75 --fb 1280x1024",
     {"start A", "switch A 800x600", "start B", "switch B 640x480", "end A", "expect 640x480", "end B"},
     false},
    {"both_switch_last_starter_ends_first",
     "--output DUMMY0 --mode 1024x768_75 --fb 1280x1024",
     {"start A", "start B", "switch A 800x600", "switch B 640x480", "end B", "expect 640x480", "switch A 800x600",
      "end A"},
     false},
    // What the user sets between start-up and the first switch is what comes back.
    {"user_changes_before_first_switch",
     Reset,
     {"start A", "user --output DUMMY0 --mode 960x720 --fb 960x720", "switch A 800x600", "end A"},
     false},
    // A run killed with its guard leaves its record behind. While the display still shows
    // what it set, the record's original is the user's; once the user has changed the
    // display, the change is.
    {"stale_record_screen_unchanged",
     Reset,
     {"start A", "switch A 800x600", "crash A", "start B", "switch B 640x480", "end B"},
     false},
    {"stale_record_screen_changed",
     Reset,
     {"start A", "switch A 800x600", "crash A", "user --output DUMMY0 --mode 960x720 --fb 960x720", "start B",
      "switch B 640x480", "end B"},
     false},
    // The dead member's window id now names another client's window.
    {"member_id_reused",
     Reset,
     {"start A", "switch A 800x600", "crash A", "reuse", "start B", "switch B 640x480", "end B"},
     false},
    // Records written by another client before the program starts.
    {"record_wrong_type", Reset, {"record wrong_type", "start A", "switch A 800x600", "end A"}, false},
    {"record_short", Reset, {"record short", "start A", "switch A 800x600", "end A"}, false},
    {"record_huge", Reset, {"record huge", "start A", "switch A 800x600", "end A"}, false},
    {"record_unknown_version", Reset, {"record unknown_version", "start A", "switch A 800x600", "end A"}, false},
    {"record_absurd_mode", Reset, {"record absurd_mode", "start A", "switch A 800x600", "end A"}, false},
    {"record_unknown_crtc", Reset, {"record unknown_crtc", "start A", "switch A 800x600", "end A"}, false},
    {"record_unknown_output", Reset, {"record unknown_output", "start A", "switch A 800x600", "end A"}, false},
    {"record_root_member", Reset, {"record root_member", "start A", "switch A 800x600", "end A"}, false},
    {"record_many_members", Reset, {"record many_members", "start A", "switch A 800x600", "end A"}, false},
    // Well formed, but with a value this server refuses: a screen larger than its range, a
    // rotation the CRTC cannot do. Believed, either would leave the program's mode behind.
    {"record_huge_screen", Reset, {"record huge_screen", "start A", "switch A 800x600", "end A"}, false},
    {"record_unsupported_rotation", Reset, {"record unsupported_rotation", "start A", "switch A 800x600", "end A"},
     false},
    // ... and while an instance runs.
    {"record_deleted_while_running", Reset, {"start A", "switch A 800x600", "record delete", "end A"}, false},
    {"record_retyped_while_running", Reset, {"start A", "switch A 800x600", "record wrong_type", "end A"}, false},
    {"record_new_version_while_running",
     Reset,
     {"start A", "switch A 800x600", "record unknown_version", "end A"},
     false},
    // Two outputs. The first is off and none is primary: the lit one is switched, the other
    // stays off.
    {"two_outputs_first_off",
     "--output DUMMY1 --mode 800x600 --pos 0x0 --output DUMMY0 --off --noprimary --fb 800x600",
     {"start A", "switch A 640x480", "end A"},
     false},
    // The primary moves between two switches: both outputs come back.
    {"two_outputs_primary_moves",
     "--output DUMMY0 --mode 1024x768 --pos 0x0 --output DUMMY1 --mode 1024x768 --pos 1024x0 --primary",
     {"start A", "switch A 800x600", "xrandr --output DUMMY0 --primary", "switch A 640x480", "end A"},
     false},
    // The user turns off the output the program switched: it stays off, the other is as it was.
    {"two_outputs_user_turns_switched_off",
     "--output DUMMY0 --mode 1024x768 --pos 0x0 --output DUMMY1 --mode 1024x768 --pos 1024x0 --primary",
     {"start A", "switch A 800x600", "user --output DUMMY1 --off", "end A"},
     false},
    {"user_turns_switched_off_second_instance_ends_last",
     "--output DUMMY0 --mode 1024x768 --pos 0x0 --output DUMMY1 --mode 1024x768 --pos 1024x0 --primary",
     {"start A", "start B", "switch A 800x600", "user --output DUMMY1 --off", "end A", "end B"},
     false},
    {"two_outputs_two_instances",
     "--output DUMMY0 --mode 1024x768 --pos 0x0 --output DUMMY1 --mode 1024x768 --pos 1024x0 --primary",
     {"start A", "switch A 800x600", "xrandr --output DUMMY0 --primary", "start B", "switch B 640x480", "end A",
      "end B"},
     false},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, XorgOriginal,
                         testing::Combine(testing::ValuesIn(Scenarios),
                                          testing::Values(Ending{"close", false}, Ending{"sigkill", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                    + std::get<1>(info.param).name;
                         });

TEST(XorgOtherDisplay, GuardRestoresTheServerTheProgramWasToldToUse)
{
    XorgDummyDisplay server({"1024x768@75", "800x600", "1024x768"});
    if (!server.Ok())
        GTEST_SKIP() << server.Failure();
    // A second X server, the one $DISPLAY names while the program is told -display.
    const harness::XvfbDisplay other(640, 480);
    if (!other.Ok())
        GTEST_SKIP() << "Xvfb cannot start here";
    const Snapshot user = Read(server.Name());
    const Snapshot otherBefore = Read(other.Name());

    Probe probe(KESTRANE_PROBE, {"restore", "-display", server.Name(), "800x600"}, other.Name());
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
