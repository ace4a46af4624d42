#include "toolkit/ErrorHandler.h"

#include <QMessageBox>
#include <QPointer>

#include "files/PlatformError.h"

namespace {

QPointer<QWidget> boxOwner;
bool ending = false;

} // namespace

void SetErrorBoxOwner(QWidget* window)
{
    boxOwner = window;
}

void ShowHandlerError(const std::exception& e)
{
    const auto* pe = dynamic_cast<const PlatformError*>(&e);
    const QString text = pe ? pe->Message() : QString::fromLocal8Bit(e.what());
    // The box belongs to the dialog that is open, or else to the main window, whichever
    // window has the focus: the window manager keeps a window's own boxes above it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = boxOwner;
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    // A window that stays on top would still cover a box of the normal layer.
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (ending && event->isInputEvent())
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowHandlerError(e);
        return false;
    } catch (const HandlerInterrupted&) {
        return false;
    }
}

void Application::EndSoon()
{
    ending = true;
}

bool Application::Ending()
{
    return ending;
}
