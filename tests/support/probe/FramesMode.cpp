// The probe as the program's window on whatever display Qt is given (an X server or a Wayland compositor
// that the test or the benchmark started), counting what reaches the screen while it renders.
// It says "ready <Mandelbrot side> <Julia side> <start-up ms> <start-up stalls>" once shown
// and settled: the pictures' sides in device pixels, the time from the start of the program
// to the last flush of the window before it stayed quiet for a second (the compositor's first
// sizes may bring renders of their own), and how often Qt's Wayland backing store waited for
// a buffer until then. Then it answers lines on its standard input:
//   colours <item>  -> chooses that item of the colour count, as a click does
//   julia           -> clicks the Mandelbrot picture near its left edge: a Julia set whose
//                      orbits all escape within a few steps
//   Each click is made as a hand makes it: the window first stays idle for a while (the user
//   looks at the last picture, and the display finishes drawing it), then the button goes down
//   and comes up a tenth of a second later. The clock starts where the handler starts: at the
//   release for a radio button (it acts on the click), at the press for a picture.
//   Each answers "done <ms> <gauge paints> <window syncs> <columns> <stalls> <C re> <C im>
//   <colours> <handler ms>": the wall time from the click until both pictures are on the screen, the
//   gauge's paints and the window's synchronous paint-and-flush passes while the handler
//   ran, the columns of both pictures, how often Qt's Wayland backing store waited for a
//   buffer, then C (stored imaginary part), the colour count, and the part of the wall time
//   spent in the handler itself (the rest is the last paint and the wait for the display).
//   moves on|off    -> turns the orbit view on or off, then moves the mouse over the
//                      Mandelbrot picture, stopping at 24 places across it: "moved <ms>", the
//                      mean time from a move until what it changed is on the screen
//   quit            -> closes the window
// With FRAMES_TRACE set, each paint-and-flush pass of the window is written to standard error
// with the window's size and the time since the start, to see what a compositor's sizes bring.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <functional>
#include <string>

#include <QApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "app/Unit1.h"
#include "display/service/DisplayFactory.h"
#include "tests/support/probe/ProbeInput.h"
#include "tests/support/probe/ProbeModes.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/Gauge.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"

// Last: Xlib's macros clash with Qt's headers.
#include <X11/Xlib.h>

namespace probe {

namespace {

const auto traceStart = std::chrono::steady_clock::now();

// What reaches the screen, counted from the program's side.
struct Counts : QObject {
    int gaugePaints = 0;
    int syncs = 0;
    std::chrono::steady_clock::time_point lastSync = std::chrono::steady_clock::now();
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && receiver == Form1->Gauge1)
            ++gaugePaints;
        // Each of these to the window paints what is marked and flushes it to the display.
        if (event->type() == QEvent::UpdateRequest && receiver == Form1) {
            ++syncs;
            lastSync = std::chrono::steady_clock::now();
            if (qEnvironmentVariableIsSet("FRAMES_TRACE"))
                std::cerr << "sync " << Form1->width() << "x" << Form1->height() << " at "
                          << std::chrono::duration<double, std::milli>(lastSync - traceStart).count() << " ms\n";
        }
        return false;
    }
};

int stalls = 0;
QtMessageHandler qtHandler = nullptr;

void CountStalls(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category is on for this count only; its other messages are left out.
    if (qstrcmp(context.category, "qt.qpa.wayland.backingstore") == 0) {
        if (message.contains(QLatin1String("stalling waiting for a buffer")))
            ++stalls;
        return;
    }
    qtHandler(type, context, message);
}

}  // namespace

int RunFrames(int& argc, char** argv)
{
    const auto programStart = std::chrono::steady_clock::now();
    qtHandler = qInstallMessageHandler(CountStalls);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.backingstore.debug=true"));
    Application app(argc, argv);
    Counts counts;
    app.installEventFilter(&counts);
    std::unique_ptr<DisplayService> display = MakeDisplayService();
    TForm1::Create(*display);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1, 20000)) {
        std::cerr << "kestrane_probe frames: the window was not shown\n";
        return 1;
    }
    // Whatever the compositor's first sizes brought is rendered and shown before counting.
    const auto quiet = [&] { return std::chrono::steady_clock::now() - counts.lastSync > std::chrono::seconds(1); };
    for (int i = 0; i < 600 && !quiet(); ++i)
        QTest::qWait(50);
    const double startup = std::chrono::duration<double, std::milli>(counts.lastSync - programStart).count();
    std::cout << "ready " << Form1->Image1->DeviceSize().width() << " " << Form1->Image2->DeviceSize().height()
              << " " << startup << " " << stalls << std::endl;

    // `press` and `release` make one click; the clock starts before the release or the press.
    const auto measure = [&](const std::function<void()>& press, const std::function<void()>& release,
                             bool timedFromRelease) {
        constexpr int kIdleMs = 250, kHeldMs = 100;
        QTest::qWait(kIdleMs);
        if (timedFromRelease) {
            press();
            QTest::qWait(kHeldMs);
        }
        counts.gaugePaints = 0;
        counts.syncs = 0;
        stalls = 0;
        const auto start = std::chrono::steady_clock::now();
        (timedFromRelease ? release : press)();
        const double handlerMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const int gaugePaints = counts.gaugePaints;
        const int syncs = counts.syncs;
        // Both pictures are on the screen once the window has painted and flushed after the
        // handler, and the display has had the flush. A pixel marked here makes sure that pass
        // comes, also where the event loop already ran within the click.
        Form1->update(0, 0, 1, 1);
        while (counts.syncs == syncs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // On X a round trip: the server has done the flush. A Wayland commit is only sent.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (Display* qtDisplay = x11->display())
                XSync(qtDisplay, False);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const int columns = Form1->Image1->DeviceSize().width() + 1 + Form1->Image2->DeviceSize().height() + 1;
        const kestrane::ExplorerState& state = Form1->State();
        std::cout.precision(17);
        if (!timedFromRelease) {
            QTest::qWait(kHeldMs);
            release();
        }
        std::cout << "done " << ms << " " << gaugePaints << " " << syncs << " " << columns << " " << stalls << " "
                  << state.CRe << " " << state.CIm << " " << state.ColorCount << " " << handlerMs << std::endl;
    };

    // One move of the mouse: the readout and the sketch repaint within the handler; whatever
    // it leaves for the next frame (the status line, the orbit's layers) is flushed then. A
    // pixel marked here makes sure a frame comes, with the view on or off alike.
    const auto moveUntilShown = [&](QPoint at) {
        const auto start = std::chrono::steady_clock::now();
        QMouseEvent move(QEvent::MouseMove, at, Form1->Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Form1->Image1, &move);
        Form1->update(0, 0, 1, 1);
        const int syncs = counts.syncs;
        while (counts.syncs == syncs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (Display* qtDisplay = x11->display())
                XSync(qtDisplay, False);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };

    // Any other line, or the end of the input, closes the window.
    ProbeInput input(
        [&](const std::string& line) {
            if (line.rfind("colours ", 0) == 0) {
                const int index = int(Form1->RadioGroup1->Items().indexOf(QString::fromStdString(line.substr(8))));
                QWidget* button = Form1->RadioGroup1->Button(index);
                measure([&] { QTest::mousePress(button, Qt::LeftButton); },
                        [&] { QTest::mouseRelease(button, Qt::LeftButton); }, true);
            } else if (line.rfind("moves ", 0) == 0) {
                const bool on = line.substr(6) == "on";
                if (Form1->OrbitViewOn() != on)
                    Form1->ToggleOrbitView();
                QTest::qWait(100);
                // Across the middle three fifths of the picture, through escaping and black points.
                constexpr int kPlaces = 24;
                const QSize size = Form1->Image1->size();
                double total = 0;
                for (int i = 0; i < kPlaces; ++i) {
                    const double across = i / (kPlaces - 1.0), down = (i * 7 % kPlaces) / (kPlaces - 1.0);
                    total += moveUntilShown(
                        QPoint(qRound(size.width() * (0.2 + 0.6 * across)), qRound(size.height() * (0.3 + 0.4 * down))));
                }
                std::cout << "moved " << total / kPlaces << std::endl;
            } else if (line == "julia") {
                const QPoint nearLeft(2, Form1->Image1->height() / 2);
                measure([&] { QTest::mousePress(Form1->Image1, Qt::LeftButton, Qt::NoModifier, nearLeft); },
                        [&] { QTest::mouseRelease(Form1->Image1, Qt::LeftButton, Qt::NoModifier, nearLeft); }, false);
            } else {
                Form1->close();
            }
        },
        [] { Form1->close(); });
    const int rc = app.exec();
    delete Form1;
    Form1 = nullptr;
    return rc;
}

} // namespace probe
