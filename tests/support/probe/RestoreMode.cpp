// The probe as a stand-in for the program in the endings test: it makes the catalogue,
// installs the exit restore as the program does, switches to the size given as argument, tells the test
// "switched <guard pid> <window id>" and waits in its event loop to be ended. With "-" as
// argument it switches nothing and tells "started 0 <window id>". A line on its standard
// input ends it from inside: "close" restores as the close handler does and exits, "throw"
// raises an exception that nothing catches; "switch WxH" switches to that size and answers
// "switched <guard pid>". Qt's own arguments (-display) come before the size.
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QWidget>

#include "display/restore/ExitRestorer.h"
#include "display/service/DisplayFactory.h"
#include "display/service/Resolution.h"
#include "tests/support/probe/ProbeInput.h"
#include "tests/support/probe/ProbeModes.h"

namespace probe {

int RunRestore(int& argc, char** argv)
{
    QApplication app(argc, argv);
    const bool switchAtStart = argc == 2 && std::string(argv[1]) != "-";
    int width = 0;
    int height = 0;
    if (argc != 2 || (switchAtStart && std::sscanf(argv[1], "%dx%d", &width, &height) != 2)) {
        std::cerr << "usage: kestrane_probe restore [-display NAME] WIDTHxHEIGHT|-\n";
        return 64;
    }
    auto display = MakeDisplayService();
    TResol resol(*display);
    ExitRestorer& restorer = InstallDisplayRestore(resol);

    // Qt rebuilds its screens when the server reports the switch, and Qt itself crashes when
    // its connection is dropped in the middle of that; so the switch is only reported once Qt
    // shows the new size (bounded, should the size never show).
    const auto settle = [](int w, int h) {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Any screen: with two outputs the one switched need not be Qt's primary.
            for (const QScreen* screen : QGuiApplication::screens())
                if (screen->geometry().size() == QSize(w, h))
                    return;
        }
    };
    const auto switchTo = [&resol, &settle](const std::string& size) {
        int w = 0;
        int h = 0;
        if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2)
            return false;
        for (int i = 0; i < resol.ModeCount; ++i)
            if (resol.GetMode(uint8_t(i)) == TResol::Mode(w, h)) {
                if (resol.SetMode(uint8_t(i)) != 0)
                    return false;
                settle(w, h);
                return true;
            }
        return false;
    };
    if (switchAtStart && !switchTo(argv[1])) {
        std::cerr << "kestrane_probe restore: cannot switch to " << argv[1] << "\n";
        return 1;
    }

    // A window of our own on Qt's connection, so the test can have the server drop it.
    QWidget window;
    const unsigned long windowId = window.winId();
    std::cout << (switchAtStart ? "switched " : "started ") << restorer.GuardPid() << " " << windowId << std::endl;

    ProbeInput input([&](const std::string& command) {
        if (command.rfind("throw", 0) == 0)
            throw std::runtime_error("uncaught on purpose");
        if (command.rfind("switch ", 0) == 0) {
            if (switchTo(command.substr(7)))
                std::cout << "switched " << restorer.GuardPid() << std::endl;
            else
                std::cout << "refused" << std::endl;
        }
        if (command.rfind("close", 0) == 0) {
            resol.RestoreMode();
            app.quit();
        }
    });
    return app.exec();
}

} // namespace probe
