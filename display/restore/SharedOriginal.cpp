#include "display/restore/SharedOriginal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ranges>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "display/restore/RandRConnection.h"
#include "display/restore/ServerGrab.h"
#include "display/restore/XErrorTrap.h"

namespace {

const char* const RecordName = "_KESTRANE_ORIGINAL_DISPLAY";
const char* const TokenName = "_KESTRANE_MEMBER_TOKEN";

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
        if (!nearest || std::abs(Refresh(mode->dotClock, mode->hTotal, mode->vTotal) - rate)
                            < std::abs(Refresh(nearest->dotClock, nearest->hTotal, nearest->vTotal) - rate))
            nearest = mode;
    }
    return nearest;
}

template <class T>
bool Contains(const T* list, int count, T value)
{
    return std::find(list, list + count, value) != list + count;
}

} // namespace

SharedOriginal::SharedOriginal(const std::string& displayName)
{
    Display* display = OpenRandRDisplay(displayName.c_str());
    if (!display)
        return;
    display_ = display;
    root_ = DefaultRootWindow(display);
    atom_ = XInternAtom(display, RecordName, False);
    tokenAtom_ = XInternAtom(display, TokenName, False);
}

SharedOriginal::~SharedOriginal()
{
    if (display_)
        XCloseDisplay(display_);
}

const char* SharedOriginal::TokenProperty()
{
    return TokenName;
}

std::optional<OriginalRecord> SharedOriginal::Load()
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display_, root_, atom_, 0, long(OriginalRecord::MaxItems()), False, AnyPropertyType, &type,
                           &format, &count, &after, &raw)
            != Success
        || !raw)
        return std::nullopt;
    const std::unique_ptr<unsigned char, FreeX> owned(raw);
    // Longer than the limit: damaged, whatever its first part says.
    if (type != XA_INTEGER || format != 32 || after != 0)
        return std::nullopt;
    std::optional<OriginalRecord> record = OriginalRecord::Decode(reinterpret_cast<const long*>(raw), count);
    if (!record)
        return std::nullopt;

    // Only what this server has: a restore from anything else would fail, or set what the
    // user never had.
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return std::nullopt;
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    if (!XRRGetScreenSizeRange(display_, root_, &minWidth, &minHeight, &maxWidth, &maxHeight))
        return std::nullopt;
    for (const OriginalRecord::Output& entry : record->Outputs) {
        const OutputConfig& c = entry.Original;
        if (!Contains(resources->outputs, resources->noutput, RROutput(c.Output))
            || !Contains(resources->crtcs, resources->ncrtc, RRCrtc(c.Crtc)))
            return std::nullopt;
        OutputInfo output(XRRGetOutputInfo(display_, resources.get(), c.Output));
        if (!output || !Contains(output->crtcs, output->ncrtc, RRCrtc(c.Crtc)))
            return std::nullopt;
        const XRRModeInfo* mode = ModeFor(resources.get(), output.get(), c);
        CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), c.Crtc));
        if (!mode || !crtc)
            return std::nullopt;
        // Every value the restore would set must be one this server takes.
        if (!ServerTakes(c, QSize(int(mode->width), int(mode->height)),
                         {uint32_t(crtc->rotations), QSize(minWidth, minHeight), QSize(maxWidth, maxHeight)}))
            return std::nullopt;
    }
    return record;
}

void SharedOriginal::Store(const OriginalRecord& record)
{
    const std::vector<long> items = record.Encode();
    XChangeProperty(display_, root_, atom_, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

bool SharedOriginal::Alive(const Member& member)
{
    // The root window outlives every client; it names no instance.
    if (member.Window == root_)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // A window that is gone answers with an error, which the caller's trap takes.
    if (XGetWindowProperty(display_, member.Window, tokenAtom_, 0, 2, False, XA_INTEGER, &type, &format, &count,
                           &after, &raw)
            != Success
        || !raw)
        return false;
    const std::unique_ptr<unsigned char, FreeX> owned(raw);
    if (type != XA_INTEGER || format != 32 || count != 2 || after != 0)
        return false;
    const long* items = reinterpret_cast<const long*>(raw);
    return ((uint64_t(uint32_t(items[0])) << 32) | uint32_t(items[1])) == member.Token;
}

std::vector<SharedOriginal::Member> SharedOriginal::Gone()
{
    std::vector<Member> gone;
    const std::optional<OriginalRecord> record = Load();
    if (!record)
        return gone;
    XErrorTrap trap(display_);
    for (const Member& member : record->Members)
        if (!Alive(member))
            gone.push_back(member);
    return gone;
}

bool SharedOriginal::StillShown(const OriginalRecord& record)
{
    const int screen = DefaultScreen(display_);
    if (DisplayWidth(display_, screen) != record.AppliedWidth || DisplayHeight(display_, screen) != record.AppliedHeight)
        return false;
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return false;
    return std::all_of(record.Outputs.begin(), record.Outputs.end(),
                       [&](const OriginalRecord::Output& entry) { return Shows(resources.get(), entry); });
}

bool SharedOriginal::Shows(XRRScreenResources* resources, const OriginalRecord::Output& entry)
{
    OutputInfo output(XRRGetOutputInfo(display_, resources, entry.Original.Output));
    if (!output || output->crtc == None)
        return false;
    CrtcInfo crtc(XRRGetCrtcInfo(display_, resources, output->crtc));
    return crtc
           && OriginalRecord::Shown{uint32_t(crtc->mode), crtc->x, crtc->y, uint32_t(crtc->rotation)} == entry.Applied;
}

std::vector<OutputConfig> SharedOriginal::StillLit(const std::vector<OutputConfig>& configs)
{
    std::vector<OutputConfig> lit;
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return lit;
    for (const OutputConfig& c : configs) {
        OutputInfo output(XRRGetOutputInfo(display_, resources.get(), c.Output));
        if (!output || output->crtc == None)
            continue;
        CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), output->crtc));
        if (crtc && crtc->mode != None)
            lit.push_back(c);
    }
    return lit;
}

std::optional<OriginalRecord> SharedOriginal::Current(const std::vector<Member>& gone)
{
    std::optional<OriginalRecord> record = Load();
    if (!record)
        return std::nullopt;
    std::erase_if(record->Members,
                  [&gone](const Member& m) { return std::find(gone.begin(), gone.end(), m) != gone.end(); });
    if (record->Members.empty() && !StillShown(*record)) {
        XDeleteProperty(display_, root_, atom_);
        return std::nullopt;
    }
    return record;
}

void SharedOriginal::Tidy()
{
    if (!display_)
        return;
    XErrorTrap trap(display_);
    const std::vector<Member> gone = Gone();
    if (gone.empty())
        return;
    ServerGrab grab(display_);
    // A record now damaged is left as it is: a join replaces it.
    if (const std::optional<OriginalRecord> record = Current(gone))
        Store(*record);
}

std::optional<SharedOriginal::Joined> SharedOriginal::Join(const Member& member, uint32_t output,
                                                           const OriginalRecord::Shown& applied, QSize appliedScreen)
{
    if (!display_)
        return std::nullopt;
    XErrorTrap trap(display_);
    const std::vector<Member> gone = Gone();
    ServerGrab grab(display_);
    // Damaged or stale: as if there were none.
    OriginalRecord record = Current(gone).value_or(OriginalRecord{});
    OriginalRecord::Output* entry = record.Find(output);
    const std::optional<OutputConfig> present = Read(output);
    if (!entry) {
        if (!present || record.Outputs.size() >= OriginalRecord::MaxOutputs)
            return std::nullopt;
        record.Outputs.push_back({*present, applied});
        entry = &record.Outputs.back();
    }
    entry->Applied = applied;
    const OutputConfig original = entry->Original;
    if (std::find(record.Members.begin(), record.Members.end(), member) == record.Members.end()) {
        if (record.Members.size() >= OriginalRecord::MaxMembers)
            return std::nullopt;
        record.Members.push_back(member);
    }
    record.AppliedWidth = appliedScreen.width();
    record.AppliedHeight = appliedScreen.height();
    XErrorTrap storeTrap(display_);
    Store(record);
    if (storeTrap.Failed())
        return std::nullopt;
    return Joined{original, present.value_or(original)};
}

bool SharedOriginal::Leave(const Member& member, const std::vector<OutputConfig>& own,
                           const std::vector<OutputConfig>& seen)
{
    if (!display_)
        return false;
    XErrorTrap trap(display_);
    const std::vector<Member> gone = Gone();
    ServerGrab grab(display_);
    std::optional<OriginalRecord> record = Load();
    const auto isMember = [&member](const Member& m) { return m == member; };
    if (!record || std::none_of(record->Members.begin(), record->Members.end(), isMember)) {
        // Whatever the property holds now, it no longer speaks for us: put back what we
        // changed, from what we saw ourselves. An output the user has turned off since stays
        // off. Should the server refuse that, what we saw before our first switch of each.
        const std::vector<OutputConfig> lit = StillLit(own);
        if (ApplyAll(lit))
            return true;
        const std::vector<OutputConfig> fallback = Matching(seen, lit);
        return !fallback.empty() && ApplyAll(fallback);
    }
    std::erase_if(record->Members, [&](const Member& m) {
        return isMember(m) || std::find(gone.begin(), gone.end(), m) != gone.end();
    });
    if (!record->Members.empty()) {
        Store(*record);
        return true;
    }
    // Only an output that still shows what the program last set on it goes back: one the user
    // has turned off or set otherwise since is the user's now, as for a stale record.
    std::vector<OutputConfig> originals;
    {
        Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
        for (const OriginalRecord::Output& entry : record->Outputs)
            if (resources && Shows(resources.get(), entry))
                originals.push_back(entry.Original);
    }
    bool restored = ApplyAll(originals);
    // The server refused part of the record after all (it may take a screen size within its
    // range and still find no memory for it). Next best, for the same outputs: the record as it
    // was when this instance joined it (should it have been replaced since), then what this
    // instance saw itself before its first switch of each, rather than the mode the program set.
    for (const std::vector<OutputConfig>* list : {&own, &seen}) {
        if (restored)
            break;
        const std::vector<OutputConfig> fallback = Matching(*list, originals);
        if (!fallback.empty() && fallback != originals)
            restored = ApplyAll(fallback);
    }
    XDeleteProperty(display_, root_, atom_);
    return restored;
}

std::vector<OutputConfig> SharedOriginal::Matching(const std::vector<OutputConfig>& list,
                                                   const std::vector<OutputConfig>& outputs)
{
    std::vector<OutputConfig> matching;
    for (const OutputConfig& o : outputs)
        for (const OutputConfig& c : list)
            if (c.Output == o.Output)
                matching.push_back(c);
    return matching;
}

bool SharedOriginal::ApplyAll(const std::vector<OutputConfig>& configs)
{
    // The first output switched was recorded with the screen as the user had it, so it goes
    // back last and its screen size is the one that stays.
    bool restored = true;
    for (const OutputConfig& config : std::views::reverse(configs))
        restored = Apply(config) && restored;
    return restored;
}

std::optional<OutputConfig> SharedOriginal::Read(unsigned long output)
{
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
    for (int i = 0; i < resources->ncrtc; ++i) {
        if (resources->crtcs[i] == config.Crtc)
            continue;
        CrtcInfo other(XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[i]));
        if (other && other->mode != None)
            now.OthersExtent = now.OthersExtent.expandedTo(QSize(other->x + int(other->width), other->y + int(other->height)));
    }

    const RestoreSteps steps =
        PlanRestore(config, uint32_t(mode->id), QSize(int(mode->width), int(mode->height)), now);
    if (steps.Nothing())
        return true;

    const auto resize = [this](const ScreenGeometry& g) {
        XRRSetScreenSize(display_, root_, g.Width, g.Height, g.MmWidth, g.MmHeight);
    };
    XErrorTrap trap(display_);
    if (steps.Grow)
        resize(*steps.Grow);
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
    if (steps.Final && !trap.Failed() && status == RRSetConfigSuccess)
        resize(*steps.Final);
    return !trap.Failed() && status == RRSetConfigSuccess;
}
