// kestrane-render: the program's pictures at any size, written to a PNG or JPEG file without
// a display. See RenderUsage() and kestrane-render(1).

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include <QString>

#include "core/ColumnPool.h"
#include "files/JpegRowWriter.h"
#include "files/PlatformError.h"
#include "files/PngRowWriter.h"
#include "files/SafeFileStream.h"
#include "render/PosterRenderer.h"
#include "render/ProgressBar.h"
#include "render/RenderOptions.h"

namespace {

// Exit status for whatever goes through Fail: unusable arguments, file errors, lack of memory.
// Success and --help both end with 0.
constexpr int kFailed = 2;
// 128 plus SIGINT's number 2, as shells report it. SIGTERM and SIGHUP end with it too, since the
// flag doesn't record which signal came.
constexpr int kInterrupted = 130;

// Raised by SIGINT, SIGTERM and SIGHUP; the render looks at it between rows.
std::atomic<bool> stopRequested{false};
// A signal handler may use an atomic only if it is lock-free; one built on a lock could deadlock
// when the signal interrupts the holder.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RequestStop(int)
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    stopRequested.store(true, std::memory_order_relaxed);
}

void CatchStopSignals()
{
    // Zeroed, so sa_flags is 0: the handler stays installed after the first signal, and system
    // calls it interrupts aren't asked to restart.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "kestrane-render: %s\n", message.c_str());
    return kFailed;
}

kestrane::PosterJob JobOf(const kestrane::RenderOptions& o)
{
    // The place's own windows, drawn as the window redraws them on a colour change: no zoom
    // cell is applied again.
    kestrane::PosterJob job;
    job.julia = o.picture == kestrane::PosterPicture::Julia;
    job.width = o.width;
    job.height = o.height;
    // With --picture julia the window comes from Jul, otherwise from Man. C is copied below in
    // both cases.
    job.window = job.julia ? o.place.place.Jul : o.place.place.Man;
    job.cre = o.place.place.CRe;
    job.cim = o.place.place.CIm;
    job.colorCount = o.place.ColorCount;
    job.order = o.place.ColorOrder;
    return job;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kestrane;
    const OptionsReading reading = ReadRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Looked at before the error, because with --help no other argument is checked.
    if (reading.options.help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return 0;
    }
    if (!reading.error.empty())
        return Fail(reading.error);
    const RenderOptions& o = reading.options;
    // From here a stop signal sets the flag instead of killing the process, so it must come before
    // the output file is opened.
    CatchStopSignals();

    try {
        // Declared before the writers, which reach it by reference through sink: locals are
        // destroyed in reverse order, so the file outlives them.
        SafeFileStream file(QString::fromLocal8Bit(o.output.c_str()));
        const auto sink = [&file](const unsigned char* data, std::size_t size) {
            file.Write(reinterpret_cast<const char*>(data), size);
        };
        // Exactly one of the two is set, so a null png means JPEG in the tests below.
        std::unique_ptr<PngRowWriter> png;
        std::unique_ptr<JpegRowWriter> jpeg;
        if (o.format == PosterFormat::Png)
            png = std::make_unique<PngRowWriter>(o.width, o.height, sink);
        else
            jpeg = std::make_unique<JpegRowWriter>(o.width, o.height, sink);
        const auto write = [&](const unsigned char* rgb, int rows, std::ptrdiff_t stride) {
            if (png)
                png->WriteRows(rgb, rows, stride);
            else
                jpeg->WriteRows(rgb, rows, stride);
        };

        std::unique_ptr<ProgressBar> bar;
        // No bar when stderr is redirected, so logs don't fill with progress output.
        if (!o.quiet && isatty(STDERR_FILENO))
            bar = std::make_unique<ProgressBar>(stderr, o.height);
        int rowsDone = 0;
        ColumnPool pool;
        try {
            PosterRenderer(pool).Run(JobOf(o), write,
                                     [&](int rows) {
                                         rowsDone = rows;
                                         if (bar)
                                             bar->Update(rows);
                                     },
                                     stopRequested);
            // The encoder finishes before Commit, so that its last bytes have gone through sink by
            // then. An exception from either step still leads to Abandon.
            if (png)
                png->Finish();
            else
                jpeg->Finish();
            file.Commit();
        } catch (...) {
            file.Abandon();
            if (bar)
                bar->Clear();
            // Rethrown for the outer handlers, which choose the message and exit status; the bar
            // is cleared before they print to stderr.
            throw;
        }
        if (bar)
            bar->Finish(rowsDone);
    } catch (const PosterStopped&) {
        std::fprintf(stderr, "kestrane-render: interrupted; %s was not written\n", o.output.c_str());
        return kInterrupted;
    } catch (const PlatformError& e) {
        return Fail(e.what());
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
