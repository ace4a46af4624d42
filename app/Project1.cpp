// The program entry: one application object, one main window, the event loop.
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "display/managers/PlatformChoice.h"
#include "display/restore/ExitRestorer.h"
#include "display/restore/ExitSignals.h"
#include "display/service/DisplayFactory.h"
#include "display/service/Resolution.h"
#include "toolkit/ErrorHandler.h"

int main(int argc, char** argv)
{
    // A file-size limit must fail a save with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const PlatformChoice platform = ChoosePlatformForThisProcess(argc, argv);
    if (platform.problem) {
        std::fprintf(stderr, "%s\n", platform.problem->c_str());
        return 1;
    }
    // The platform chosen goes to Qt as an argument, not through the environment, so the
    // program's helpers do not inherit it.
    std::vector<char*> args(argv, argv + argc);
    std::string platformOption = "-platform";
    std::string platformList = platform.platform;
    if (!platformList.empty()) {
        args.push_back(platformOption.data());
        args.push_back(platformList.data());
    }
    args.push_back(nullptr);
    int argCount = int(args.size()) - 1;
    std::optional<PlatformStartGuard> starting(std::in_place, ProgramName(argv[0]));
    Application app(argCount, args.data());
    starting.reset();
    // From here on an exit signal ends the program with its status, also while the window is
    // still being made (see ExitSignals).
    ExitSignals exitSignals;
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
