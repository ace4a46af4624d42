// The program entry: one application object, one main window, the event loop.
#include <memory>

#include "DisplayFactory.h"
#include "ErrorHandler.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    std::unique_ptr<DisplayService> display = MakeDisplayService();
    TForm1::Create(*display);
    Form1->show();
    const int rc = app.exec();
    delete Form1;
    Form1 = nullptr;
    return rc;
}
