#include "ErrorHandler.h"

#include <QMessageBox>

#include "PlatformError.h"

void ShowHandlerError(const std::exception& e)
{
    const auto* pe = dynamic_cast<const PlatformError*>(&e);
    const QString text = pe ? pe->Message() : QString::fromLocal8Bit(e.what());
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowHandlerError(e);
        return false;
    }
}
