#include "display/managers/WaylandFrameGate.h"

#ifdef KESTRANE_WAYLAND_FRAMES

#include <chrono>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <poll.h>
#include <wayland-client.h>

namespace {

// One gate for the program's one main window; the frame callbacks come on a queue of its own,
// which only this thread dispatches.
class Gate : public FrameGate {
public:
    explicit Gate(wl_display* display) : display_(display), queue_(wl_display_create_queue(display)) {}
    ~Gate() override
    {
        if (pending_)
            wl_callback_destroy(pending_);
        wl_event_queue_destroy(queue_);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    bool Ready(QWidget& window) override
    {
        ReadWithoutWaiting();
        if (pending_) {
            // A compositor sends no frame callback for a window it does not show (minimised,
            // on another workspace); after a while the frame is let out all the same.
            if (std::chrono::steady_clock::now() - requested_ < std::chrono::seconds(1))
                return false;
            wl_callback_destroy(pending_);
            pending_ = nullptr;
        }
        QWindow* handle = window.windowHandle();
        auto* native = QGuiApplication::platformNativeInterface();
        auto* surface = handle && native
                            ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", handle))
                            : nullptr;
        if (!surface)
            return true;
        // The callback rides on the next commit: the frame about to be painted.
        auto* wrapped = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
        pending_ = wl_surface_frame(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        wl_callback_add_listener(pending_, &kListener, this);
        requested_ = std::chrono::steady_clock::now();
        return true;
    }

private:
    // Reads what the compositor has sent and dispatches it: the frame callbacks on this queue,
    // Qt's own events (buffer releases among them) on Qt's queue, on the thread where Qt
    // dispatches them too. Input read here is only queued by Qt, to be served after the render.
    void ReadWithoutWaiting()
    {
        while (wl_display_prepare_read_queue(display_, queue_) != 0)
            wl_display_dispatch_queue_pending(display_, queue_);
        wl_display_flush(display_);
        pollfd in = {wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&in, 1, 0) > 0)
            wl_display_read_events(display_);
        else
            wl_display_cancel_read(display_);
        wl_display_dispatch_queue_pending(display_, queue_);
        wl_display_dispatch_pending(display_);
    }

    static void Done(void* data, wl_callback* callback, uint32_t)
    {
        auto* gate = static_cast<Gate*>(data);
        if (gate->pending_ == callback)
            gate->pending_ = nullptr;
        wl_callback_destroy(callback);
    }
    static constexpr wl_callback_listener kListener = {&Gate::Done};

    wl_display* display_;
    wl_event_queue* queue_;
    wl_callback* pending_ = nullptr;
    std::chrono::steady_clock::time_point requested_{};
};

}  // namespace

std::unique_ptr<FrameGate> MakeWaylandFrameGate()
{
    auto* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return nullptr;
    return std::make_unique<Gate>(display);
}

#else

std::unique_ptr<FrameGate> MakeWaylandFrameGate()
{
    return nullptr;
}

#endif
