#include "display/service/XRandRDisplay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include <sys/random.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "display/restore/GuardTicket.h"
#include "display/restore/RandRConnection.h"
#include "display/restore/ServerGrab.h"
#include "display/restore/SharedOriginal.h"
#include "display/restore/XErrorTrap.h"

namespace {

// The output the program switches, with its id.
struct Target {
    RROutput id = None;
    OutputInfo info;
};

// Shown by a CRTC: an output that is off stays off. Whether a monitor is connected is not
// asked: the server learns that only when some client probes, and a lit output is in use.
OutputInfo LitOutput(Display* display, XRRScreenResources* resources, RROutput id)
{
    OutputInfo info(XRRGetOutputInfo(display, resources, id));
    if (!info || info->crtc == None)
        return nullptr;
    CrtcInfo crtc(XRRGetCrtcInfo(display, resources, info->crtc));
    return crtc && crtc->mode != None ? std::move(info) : nullptr;
}

// The primary output, or else the first one that is lit.
Target FindOutput(Display* display, Window root, XRRScreenResources* resources)
{
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary != None) {
        if (OutputInfo info = LitOutput(display, resources, primary))
            return {primary, std::move(info)};
    }
    for (int i = 0; i < resources->noutput; ++i) {
        if (OutputInfo info = LitOutput(display, resources, resources->outputs[i]))
            return {resources->outputs[i], std::move(info)};
    }
    return {};
}

// The rotation of the CRTC that shows the output; none when it is off.
Rotation CrtcRotation(Display* display, XRRScreenResources* resources, const XRROutputInfo* output)
{
    if (output->crtc == None)
        return RR_Rotate_0;
    CrtcInfo crtc(XRRGetCrtcInfo(display, resources, output->crtc));
    return crtc && crtc->mode != None ? crtc->rotation : Rotation(RR_Rotate_0);
}

// The first mode in the output's own order (preferred modes first) of exactly that size.
RRMode FindMode(const XRRScreenResources* resources, const XRROutputInfo* output, int width, int height)
{
    for (int i = 0; i < output->nmode; ++i) {
        const XRRModeInfo* mode = FindModeInfo(resources, output->modes[i]);
        if (mode && int(mode->width) == width && int(mode->height) == height)
            return mode->id;
    }
    return None;
}

// Xwayland: its RandR shows the compositor's outputs (named XWAYLAND0, XWAYLAND1, ...) and
// emulates their modes only for full-screen X windows of its own; a switch is accepted and
// changes nothing on the screen. Newer servers also announce themselves by an extension.
bool IsXwayland(Display* display, Window root)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error))
        return true;
    Resources resources(XRRGetScreenResourcesCurrent(display, root));
    for (int i = 0; resources && i < resources->noutput; ++i) {
        OutputInfo info(XRRGetOutputInfo(display, resources.get(), resources->outputs[i]));
        if (info && std::string_view(info->name, size_t(info->nameLen)).substr(0, 8) == "XWAYLAND")
            return true;
    }
    return false;
}

} // namespace

XRandRDisplay::XRandRDisplay(const char* displayName)
{
    Display* display = OpenRandRDisplay(displayName);
    if (!display)
        return;
    display_ = display;
    root_ = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    if (DisplayWidth(display, screen) > 0 && DisplayWidthMM(display, screen) > 0)
        mmPerPixelX_ = double(DisplayWidthMM(display, screen)) / DisplayWidth(display, screen);
    if (DisplayHeight(display, screen) > 0 && DisplayHeightMM(display, screen) > 0)
        mmPerPixelY_ = double(DisplayHeightMM(display, screen)) / DisplayHeight(display, screen);
    name_ = DisplayString(display);
    modesFixed_ = IsXwayland(display, root_);

    // Members that died with their guards are dropped now, and with them a record of a
    // display the user has changed since.
    SharedOriginal(name_).Tidy();
}

XRandRDisplay::~XRandRDisplay()
{
    // The member window goes with the connection.
    if (display_)
        XCloseDisplay(display_);
}

QSize XRandRDisplay::RootSize()
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(display_, root_, &root, &x, &y, &width, &height, &border, &depth))
        return {0, 0};
    return {int(width), int(height)};
}

QSize XRandRDisplay::ScreenSize()
{
    if (!display_)
        return {0, 0};
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (resources) {
        const Target target = FindOutput(display_, root_, resources.get());
        if (target.info && target.info->crtc != None) {
            CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), target.info->crtc));
            if (crtc && crtc->mode != None)
                return {int(crtc->width), int(crtc->height)};
        }
    }
    return RootSize();
}

bool XRandRDisplay::TestMode(int width, int height)
{
    if (!display_ || modesFixed_)
        return false;
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    if (!XRRGetScreenSizeRange(display_, root_, &minWidth, &minHeight, &maxWidth, &maxHeight))
        return false;
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return false;
    const Target target = FindOutput(display_, root_, resources.get());
    if (!target.info)
        return false;
    // Modes are sizes in the output's own orientation; on the screen a rotated one stands on
    // its side.
    const QSize shown = OrientedSize(width, height, CrtcRotation(display_, resources.get(), target.info.get()));
    if (shown.width() < minWidth || shown.height() < minHeight || shown.width() > maxWidth
        || shown.height() > maxHeight)
        return false;
    return FindMode(resources.get(), target.info.get(), width, height) != None;
}

int XRandRDisplay::SetMode(int width, int height)
{
    enum Result { Done = 0, NoDisplay = 1, NoOutput = 2, NoMode = 3, NoCrtc = 4, Refused = 5, NoRecord = 6, Unshown = 7 };
    if (!display_)
        return NoDisplay;
    if (modesFixed_)
        return NoMode;
    Resources resources(XRRGetScreenResourcesCurrent(display_, root_));
    if (!resources)
        return NoOutput;
    const Target target = FindOutput(display_, root_, resources.get());
    if (!target.info)
        return NoOutput;
    const RRMode mode = FindMode(resources.get(), target.info.get(), width, height);
    if (mode == None)
        return NoMode;

    const RRCrtc crtcId = target.info->crtc;
    CrtcInfo crtc(XRRGetCrtcInfo(display_, resources.get(), crtcId));
    if (!crtc || crtc->mode == None)
        return NoCrtc;

    const QSize before = RootSize();
    // The screen must hold every lit CRTC: ours at its new size and in its rotation, the
    // others as they are.
    const Rotation rotation = crtc->rotation;
    const QSize shown = OrientedSize(width, height, rotation);
    int screenWidth = crtc->x + shown.width();
    int screenHeight = crtc->y + shown.height();
    for (int i = 0; i < resources->ncrtc; ++i) {
        if (resources->crtcs[i] == crtcId)
            continue;
        CrtcInfo other(XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[i]));
        if (other && other->mode != None) {
            screenWidth = std::max(screenWidth, other->x + int(other->width));
            screenHeight = std::max(screenHeight, other->y + int(other->height));
        }
    }
    if (crtc->mode == mode && before == QSize(screenWidth, screenHeight))
        return Done;

    // Before anything changes: the output's configuration is on record, as the user had it,
    // and this instance is one of those that must end before it comes back. An output that
    // cannot be recorded is not switched.
    {
        SharedOriginal shared(name_);
        const std::optional<SharedOriginal::Joined> joined =
            shared.Join(Self(), uint32_t(target.id), {uint32_t(mode), crtc->x, crtc->y, uint32_t(rotation)},
                        QSize(screenWidth, screenHeight));
        if (!joined)
            return NoRecord;
        const bool known = std::any_of(originals_.begin(), originals_.end(),
                                       [&](const OutputConfig& c) { return c.Output == joined->Original.Output; });
        if (!known) {
            originals_.push_back(joined->Original);
            seen_.push_back(joined->Seen);
        }
        joined_ = true;
    }

    const auto resize = [this](int w, int h) {
        XRRSetScreenSize(display_, root_, w, h, int(std::lround(w * mmPerPixelX_)), int(std::lround(h * mmPerPixelY_)));
    };

    // The screen never gets smaller than a CRTC on it: grow it first if the new mode needs
    // room, set the mode, then shrink it to fit. The grab keeps other clients from seeing
    // the steps in between.
    const int grownWidth = std::max(before.width(), screenWidth);
    const int grownHeight = std::max(before.height(), screenHeight);
    bool switched = false;
    {
        // Released after the trap: its last errors are in before the other clients go on.
        ServerGrab grab(display_);
        XErrorTrap trap(display_);
        if (QSize(grownWidth, grownHeight) != before)
            resize(grownWidth, grownHeight);
        if (!trap.Failed()) {
            RROutput ownOutput = target.id;
            RROutput* outputs = crtc->noutput > 0 ? crtc->outputs : &ownOutput;
            const int outputCount = crtc->noutput > 0 ? crtc->noutput : 1;
            const Status status = XRRSetCrtcConfig(display_, resources.get(), crtcId, CurrentTime, crtc->x, crtc->y,
                                                   mode, rotation, outputs, outputCount);
            switched = !trap.Failed() && status == RRSetConfigSuccess;
        }
        // A screen left larger than its CRTCs still shows the mode; only a refused mode
        // puts the old size back.
        if (switched && QSize(screenWidth, screenHeight) != QSize(grownWidth, grownHeight))
            resize(screenWidth, screenHeight);
        else if (!switched && RootSize() != before)
            resize(before.width(), before.height());
    }
    if (!switched)
        return Refused;
    // A server may accept the configuration and show something else.
    return ScreenSize() == shown ? Done : Unshown;
}

int XRandRDisplay::RestoreMode()
{
    if (!joined_)
        return 0;
    joined_ = false;
    SharedOriginal shared(name_);
    return shared.Ok() && shared.Leave(Self(), originals_, seen_) ? 0 : 1;
}

std::string XRandRDisplay::RestoreTicket()
{
    if (!display_)
        return {};
    const SharedOriginal::Member self = Self();
    return EncodeTicket({name_, self.Window, self.Token, originals_, seen_});
}

SharedOriginal::Member XRandRDisplay::Self()
{
    if (member_ == 0) {
        // Never mapped, never seen; it exists exactly as long as this connection. The token on
        // it tells it from a window that gets the same id once we are gone.
        while (token_ == 0 && getrandom(&token_, sizeof token_, 0) != ssize_t(sizeof token_)) {
        }
        XSetWindowAttributes attributes = {};
        member_ = XCreateWindow(display_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
        const long items[2] = {long(uint32_t(token_ >> 32)), long(uint32_t(token_))};
        XChangeProperty(display_, member_, XInternAtom(display_, SharedOriginal::TokenProperty(), False), XA_INTEGER,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(items), 2);
        XSync(display_, False);
    }
    return {uint32_t(member_), token_};
}
