/*
 * Keeps one record, on the X root window, of the user's display configuration and the instances
 * that switched it, and sets that configuration back when the last of them leaves. Join and Leave
 * each load the record, change it and store or delete it under one ServerGrab. Leave hands the
 * recorded configuration to Apply, which compares it with the present state and runs the steps
 * PlanRestore gives. Recorded reads without a grab of its own; UsersNow calls it under one.
 */
#include "SharedOriginal.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "RandRConnection.h"
#include "XErrorTrap.h"

namespace {

// The record's layout: a version, the original configuration field by field, then the windows
// that name the members. 32-bit items, which Xlib hands over as longs.
constexpr long RecordVersion = 1;
constexpr int ConfigItems = 15;
// The version is item 0, the configuration items 1 to 15, and the members start at item 16.
constexpr int HeaderItems = 1 + ConfigItems;
// Far more members than instances anyone runs; keeps a damaged record from costing much.
constexpr long MaxItems = HeaderItems + 4096;

const char* const RecordName = "_KESTRANE_ORIGINAL_DISPLAY";

// Holds the X server for its scope, so that loading the record and storing it again act as one
// step and no other instance's change falls in between. Other clients' requests wait meanwhile, so
// keep the scope short.
class ServerGrab {
public:
    explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }
    ~ServerGrab()
    {
        // Xlib only queues the ungrab; the sync sends it now, so other clients are not held up
        // until some later request flushes the queue.
        XUngrabServer(display_);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// The result points into resources and is valid only as long as they are.
const XRRModeInfo* FindModeInfo(const XRRScreenResources* resources, RRMode id)
{
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == id)
            return &resources->modes[i];
    return nullptr;
}

// Frames per second: the pixel clock over all pixels of a frame, blanking included. 148500000 /
// (2200 x 1125) gives 60. A zero total gives 0 instead of a division by zero.
double Refresh(unsigned long dotClock, unsigned hTotal, unsigned vTotal)
{
    return hTotal && vTotal ? double(dotClock) / (double(hTotal) * vTotal) : 0.0;
}

// The saved mode when the output still has it; otherwise the output's mode of the same size,
// in its own orientation, whose rate comes nearest.
const XRRModeInfo* ModeFor(const XRRScreenResources* resources, const XRROutputInfo* output,
                           const OutputConfig& config)
{
    const XRRModeInfo* nearest = nullptr;
    const double rate = Refresh(config.DotClock, config.HTotal, config.VTotal);
    for (int i = 0; i < output->nmode; ++i) {
        const XRRModeInfo* mode = FindModeInfo(resources, output->modes[i]);
        if (!mode)
            continue;
        if (mode->id == config.Mode)
            return mode;
        if (int(mode->width) != config.ModeWidth || int(mode->height) != config.ModeHeight)
            continue;
        // Only a strictly smaller difference replaces the choice, so on a tie the mode listed
        // first stays. For a saved rate of 60, modes at 75 and 59.9 differ by 15 and 0.1, and the
        // second wins.
        if (!nearest || std::abs(Refresh(mode->dotClock, mode->hTotal, mode->vTotal) - rate)
                            < std::abs(Refresh(nearest->dotClock, nearest->hTotal, nearest->vTotal) - rate))
            nearest = mode;
    }
    return nearest;
}

} // namespace

SharedOriginal::SharedOriginal(const std::string& displayName)
{
    Display* display = OpenRandRDisplay(displayName.c_str());
    // display_ stays null here. The methods that talk to the server use it unchecked, so callers
    // ask Ok first.
    if (!display)
        return;
    display_ = display;
    root_ = DefaultRootWindow(display);
    // False has the server create the atom when no client has used the name yet, so the first
    // instance can write the record too.
    atom_ = XInternAtom(display, RecordName, False);
}

SharedOriginal::~SharedOriginal()
{
    if (display_)
        XCloseDisplay(display_);
}

// A record that is absent, of another type or version, or shorter than its header counts as no
// record at all. Join then starts a new one, and Leave has nothing to restore.
std::optional<SharedOriginal::Record> SharedOriginal::Load()
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display_, root_, atom_, 0, MaxItems, False, XA_INTEGER, &type, &format, &count, &after,
                           &raw)
            != Success
        || !raw)
        return std::nullopt;
    const std::unique_ptr<unsigned char, FreeX> owned(raw);
    if (type != XA_INTEGER || format != 32 || count < unsigned(HeaderItems))
        return std::nullopt;
    const long* items = reinterpret_cast<const long*>(raw);
    if (items[0] != RecordVersion)
        return std::nullopt;
    // Signed fields travel as their 32-bit pattern.
    const auto item = [items](int i) { return uint32_t(items[1 + i]); };
    // For example, -1 is stored as 4294967295. Cutting the long to 32 bits first makes its upper
    // half irrelevant, and the signed reading gives -1 again.
    const auto signedItem = [&item](int i) { return int32_t(item(i)); };
    Record record;
    OutputConfig& c = record.Original;
    c.Output = item(0);
    c.Crtc = item(1);
    c.Mode = item(2);
    c.X = signedItem(3);
    c.Y = signedItem(4);
    c.Rotation = item(5);
    c.ModeWidth = signedItem(6);
    c.ModeHeight = signedItem(7);
    c.DotClock = item(8);
    c.HTotal = item(9);
    c.VTotal = item(10);
    c.ScreenWidth = signedItem(11);
    c.ScreenHeight = signedItem(12);
    c.ScreenMmWidth = signedItem(13);
    c.ScreenMmHeight = signedItem(14);
    for (unsigned long i = HeaderItems; i < count; ++i)
        record.Members.push_back(uint32_t(items[i]));
    return record;
}

// The order here must match the indexes in Load. A changed layout needs a new RecordVersion, or an
// instance built with the other layout would misread the fields.
void SharedOriginal::Store(const Record& record)
{
    const OutputConfig& c = record.Original;
    std::vector<long> items = {RecordVersion,
                               long(c.Output),
                               long(c.Crtc),
                               long(c.Mode),
                               long(uint32_t(c.X)),
                               long(uint32_t(c.Y)),
                               long(c.Rotation),
                               long(uint32_t(c.ModeWidth)),
                               long(uint32_t(c.ModeHeight)),
                               long(c.DotClock),
                               long(c.HTotal),
                               long(c.VTotal),
                               long(uint32_t(c.ScreenWidth)),
                               long(uint32_t(c.ScreenHeight)),
                               long(uint32_t(c.ScreenMmWidth)),
                               long(uint32_t(c.ScreenMmHeight))};
    static_assert(ConfigItems == 15);
    for (unsigned long member : record.Members)
        items.push_back(long(member));
    // Replacing the whole property also drops members that were taken out. Xlib reads 32-bit
    // format data from an array of longs, whatever the size of a long.
    XChangeProperty(display_, root_, atom_, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

// Asking about a destroyed window raises an X error, which the trap turns into a plain false.
// Leave is done with these traps before Apply sets its own, since two must not overlap.
bool SharedOriginal::Alive(unsigned long member)
{
    XErrorTrap trap(display_);
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, member, &attributes) && !trap.Failed();
}

std::optional<OutputConfig> SharedOriginal::Recorded()
{
    const std::optional<Record> record = Load();
    if (!record)
        return std::nullopt;
    return record->Original;
}

std::optional<OutputConfig> SharedOriginal::UsersNow(unsigned long output)
{
    ServerGrab grab(display_);
    // Once some instance has switched, the output shows that instance's mode, so the record comes
    // first.
    if (std::optional<OutputConfig> recorded = Recorded())
        return recorded;
    return Read(output);
}

void SharedOriginal::Join(unsigned long member, const OutputConfig& original)
{
    ServerGrab grab(display_);
    Record record = Load().value_or(Record{original, {}});
    if (std::find(record.Members.begin(), record.Members.end(), member) == record.Members.end())
        record.Members.push_back(member);
    Store(record);
}

bool SharedOriginal::Leave(unsigned long member)
{
    ServerGrab grab(display_);
    std::optional<Record> record = Load();
    if (!record)
        return true;
    auto& members = record->Members;
    if (std::find(members.begin(), members.end(), member) == members.end())
        return true;
    // Dead members go as well, so an instance that crashed cannot hold up the restore. If A leaves
    // while B is dead and C alive, C remains and the record is stored; without C the list is empty
    // and the display is set back.
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](unsigned long m) { return m == member || !Alive(m); }),
                  members.end());
    if (!members.empty()) {
        Store(*record);
        return true;
    }
    const bool restored = Apply(record->Original);
    // The record goes whatever Apply returned, so the next Join starts from the configuration it
    // is given.
    XDeleteProperty(display_, root_, atom_);
    return restored;
}

std::optional<OutputConfig> SharedOriginal::Read(unsigned long output)
{
    // This variant returns what the server already knows, without probing the outputs again, which
    // can be slow.
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return std::nullopt;
    OutputInfo info(XRRGetOutputInfo(display_, resources.get(), output));
    if (!info || info->crtc == None)
        return std::nullopt;
    CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), info->crtc));
    if (!crtc || crtc->mode == None)
        return std::nullopt;
    const XRRModeInfo* mode = FindModeInfo(resources.get(), crtc->mode);
    if (!mode)
        return std::nullopt;
    const int screen = DefaultScreen(display_);
    OutputConfig c;
    c.Output = uint32_t(output);
    c.Crtc = uint32_t(info->crtc);
    c.Mode = uint32_t(crtc->mode);
    c.X = crtc->x;
    c.Y = crtc->y;
    c.Rotation = crtc->rotation;
    c.ModeWidth = int32_t(mode->width);
    c.ModeHeight = int32_t(mode->height);
    c.DotClock = uint32_t(mode->dotClock);
    c.HTotal = mode->hTotal;
    c.VTotal = mode->vTotal;
    // The connection is our own and new: its screen numbers are the server's, not a cache
    // that missed later changes.
    c.ScreenWidth = DisplayWidth(display_, screen);
    c.ScreenHeight = DisplayHeight(display_, screen);
    c.ScreenMmWidth = DisplayWidthMM(display_, screen);
    c.ScreenMmHeight = DisplayHeightMM(display_, screen);
    return c;
}

// Steps run in a fixed order because RandR refuses a CRTC that reaches outside the screen, and a
// screen too small for its active CRTCs. To go from 1280x720 back to 1920x1080, the screen must
// grow before the CRTC takes the mode; a smaller final size has to wait until after it.
bool SharedOriginal::Apply(const OutputConfig& config)
{
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return false;
    OutputInfo output(XRRGetOutputInfo(display_, resources.get(), config.Output));
    if (!output)
        return false;
    const XRRModeInfo* mode = ModeFor(resources.get(), output.get(), config);
    CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), config.Crtc));
    if (!mode || !crtc)
        return false;

    CurrentState now;
    now.Mode = uint32_t(crtc->mode);
    now.X = crtc->x;
    now.Y = crtc->y;
    now.Rotation = crtc->rotation;
    for (int i = 0; i < crtc->noutput; ++i)
        now.ShowsOutput = now.ShowsOutput || crtc->outputs[i] == config.Output;
    const int screen = DefaultScreen(display_);
    now.Screen = {DisplayWidth(display_, screen), DisplayHeight(display_, screen), DisplayWidthMM(display_, screen),
                  DisplayHeightMM(display_, screen)};
    // Collects the far corner of the other active CRTCs: one of 1920x1080 at x 1920, y 0 gives
    // 3840x1080. The CRTC to restore is left out, as its present area is about to change.
    for (int i = 0; i < resources->ncrtc; ++i) {
        if (resources->crtcs[i] == config.Crtc)
            continue;
        CrtcInfo other(XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[i]));
        if (other && other->mode != None)
            now.OthersExtent = now.OthersExtent.expandedTo(QSize(other->x + int(other->width), other->y + int(other->height)));
    }

    // The plan gets the id of the mode found, not config.Mode, because ModeFor may have picked a
    // substitute.
    const RestoreSteps steps =
        PlanRestore(config, uint32_t(mode->id), QSize(int(mode->width), int(mode->height)), now);
    if (steps.Nothing())
        return true;

    const auto resize = [this](const ScreenGeometry& g) {
        XRRSetScreenSize(display_, root_, g.Width, g.Height, g.MmWidth, g.MmHeight);
    };
    // A resize has no reply, so a refusal shows only as an X error. Failed syncs with the server,
    // so each step's error is known before the next step starts.
    XErrorTrap trap(display_);
    if (steps.Grow)
        resize(*steps.Grow);
    // Starts as success, so a plan without a CRTC step does not count as refused.
    Status status = RRSetConfigSuccess;
    if (steps.SetCrtc && !trap.Failed()) {
        // The outputs the CRTC shows now when ours is among them (a clone stays a clone),
        // otherwise ours alone.
        RROutput own = config.Output;
        RROutput* outputs = now.ShowsOutput ? crtc->outputs : &own;
        const int count = now.ShowsOutput ? crtc->noutput : 1;
        status = XRRSetCrtcConfig(display_, resources.get(), config.Crtc, CurrentTime, config.X, config.Y, mode->id,
                                  Rotation(config.Rotation), outputs, count);
    }
    // Left out after a failure, since the CRTC may still show an area that the final size would
    // cut off.
    if (steps.Final && !trap.Failed() && status == RRSetConfigSuccess)
        resize(*steps.Final);
    return !trap.Failed() && status == RRSetConfigSuccess;
}
