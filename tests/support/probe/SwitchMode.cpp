// The probe as the whole window on a real X server, for the end-to-end test of the resolution
// panel: starts as the program does
// (display service, window, exit restore), opens the resolution panel, chooses the size given
// as argument and applies it with real clicks; given several sizes, it applies each in turn.
// Then it tells the test
// "switched <guard pid> <window id> <picture side before> <picture side after> <grid columns>"
// and waits to be ended; the line "close" on its standard input closes the window. The line
// "render" starts a render far longer than any test waits: the Julia set of a C on the main
// cardioid's edge at the golden-mean angle, whose inside turns round a Siegel disc forever,
// never escaping and never repeating a state, so that each of its pixels takes the whole
// iteration limit, set far above the largest the user can choose. The probe says "rendering" first, then "interrupted" when the program
// is ending and the render was cut short, or "rendered" when it ran to its end. The line "hold"
// keeps the window's thread in one library call for a minute, as a call into a stalled
// library would (it says "holding" first); no signal brings that call back early.
#include <cstdio>
#include <iostream>

#include <QDeadlineTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <poll.h>

#include "app/Unit1.h"
#include "display/restore/ExitRestorer.h"
#include "display/service/DisplayFactory.h"
#include "display/service/Resolution.h"
#include "tests/support/probe/ProbeInput.h"
#include "tests/support/probe/ProbeModes.h"
#include "toolkit/ErrorHandler.h"
#include "toolkit/PictureSurface.h"
#include "toolkit/RadioGroup.h"

// Last: Xlib's macros clash with Qt's headers.
#include <X11/Xlib.h>

namespace probe {

int RunSwitch(int& argc, char** argv)
{
    Application app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: kestrane_probe switch 'W X H' ...\n";
        return 64;
    }
    std::unique_ptr<DisplayService> display = MakeDisplayService();
    TForm1::Create(*display);
    ExitRestorer& restorer = InstallDisplayRestore(*Form1->Resol);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1)) {
        std::cerr << "kestrane_probe switch: the window was not shown\n";
        return 1;
    }
    const int before = Form1->Image1->width();

    for (int arg = 1; arg < argc; ++arg) {
        const QString item = QString::fromUtf8(argv[arg]);
        QTest::mouseClick(Form1->Button6, Qt::LeftButton);
        const int index = int(Form1->RadioGroup3->Items().indexOf(item));
        if (index < 0) {
            std::cerr << "kestrane_probe switch: no item " << argv[arg] << "\n";
            return 1;
        }
        // Where a user clicks an item: on its circle or its text.
        QRadioButton* choice = Form1->RadioGroup3->Button(index);
        QStyleOptionButton option;
        option.initFrom(choice);
        option.text = choice->text();
        const QRect clickable = choice->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, choice);
        QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, clickable.center());
        if (!Form1->Button7->isVisible()) {
            std::cerr << "kestrane_probe switch: " << argv[arg] << " is the current width\n";
            return 1;
        }
        QTest::mouseClick(Form1->Button7, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // A round trip on Qt's own connection: the server has the window's new geometry when the
    // test asks for it.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display* qtDisplay = x11->display())
            XSync(qtDisplay, False);

    std::cout << "switched " << restorer.GuardPid() << " " << Form1->winId() << " " << before << " "
              << Form1->Image1->width() << " " << Form1->State().PointGrid.Columns() << std::endl;

    ProbeInput input([](const std::string& command) {
        if (command.rfind("close", 0) == 0)
            Form1->close();
        if (command.rfind("render", 0) == 0) {
            kestrane::ExplorerState& state = Form1->State();
            state.CRe = -0.390540870218399;
            state.CIm = -0.586787907346969;
            state.ColorCount = 1 << 16;
            std::cout << "rendering" << std::endl;
            // A change of the colour order renders both pictures again with this state.
            RadioGroup* order = Form1->RadioGroup2;
            QTest::mouseClick(order->Button((order->ItemIndex() + 1) % 4), Qt::LeftButton);
            std::cout << (Application::Ending() ? "interrupted" : "rendered") << std::endl;
        }
        if (command.rfind("hold", 0) == 0) {
            std::cout << "holding" << std::endl;
            const QDeadlineTimer held(60000);
            while (!held.hasExpired())
                (void)poll(nullptr, 0, int(held.remainingTime()));
            std::cout << "held" << std::endl;
        }
    });
    const int rc = app.exec();
    delete Form1;
    Form1 = nullptr;
    return rc;
}

} // namespace probe
