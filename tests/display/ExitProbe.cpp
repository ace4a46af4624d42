// A stand-in for the program in the endings test: it makes the catalogue, installs the exit
// restore as the program does, switches to the size given as argument, tells the test
// "switched <guard pid> <window id>" and waits in its event loop to be ended. A line on its
// standard input ends it from inside: "close" restores as the close handler does and exits,
// "throw" raises an exception that nothing catches.
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

#include "ExitRestorer.h"
#include "DisplayFactory.h"
#include "Resolution.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int width = 0;
    int height = 0;
    if (argc != 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::cerr << "usage: display_exit_probe WIDTHxHEIGHT\n";
        return 64;
    }
    auto display = MakeDisplayService();
    TResol resol(*display);
    ExitRestorer& restorer = InstallDisplayRestore(resol);

    int index = -1;
    for (int i = 0; i < resol.ModeCount; ++i)
        if (resol.GetMode(uint8_t(i)) == TResol::Mode(width, height))
            index = i;
    if (index < 0 || resol.SetMode(uint8_t(index)) != 0) {
        std::cerr << "display_exit_probe: cannot switch to " << argv[1] << "\n";
        return 1;
    }

    // A window of our own on Qt's connection, so the test can have the server drop it.
    QWidget window;
    const unsigned long windowId = window.winId();
    std::cout << "switched " << restorer.GuardPid() << " " << windowId << std::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer - 1);
        const std::string command = n > 0 ? std::string(buffer, size_t(n)) : std::string();
        if (command.rfind("throw", 0) == 0)
            throw std::runtime_error("uncaught on purpose");
        if (command.rfind("close", 0) == 0) {
            resol.RestoreMode();
            app.quit();
        }
        if (n <= 0)
            input.setEnabled(false);
    });
    return app.exec();
}
