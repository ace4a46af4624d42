// The program entry: one application object, one main window, the event loop.
#include <csignal>
#include <cstdio>
#include <memory>

#include "DisplayFactory.h"
#include "ErrorHandler.h"
#include "ExitRestorer.h"
#include "Resolution.h"
#include "Unit1.h"
#include "XDisplayCheck.h"

int main(int argc, char** argv)
{
    // A file-size limit must fail a save with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const auto problem = XDisplayProblem(argc, argv)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    // Docks and task bars match the window to its desktop entry by this name: on Wayland it is
    // the window's app id (on X they read WM_CLASS, "kestrane", which the entry also names).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrane.Kestrane"));
    Application app(argc, argv);
    std::unique_ptr<DisplayService> display = MakeDisplayService();
    TForm1::Create(*display);
    // From the first switch on, the start-up mode comes back however the program ends.
    InstallDisplayRestore(*Form1->Resol);
    Form1->show();
    const int rc = app.exec();
    delete Form1;
    Form1 = nullptr;
    return rc;
}
