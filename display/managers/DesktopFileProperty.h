#pragma once

#include <QObject>

typedef struct _XDisplay Display;

// KDE's window manager (KWin, also as Xwayland's) matches an X window to its desktop entry by
// the window's _KDE_NET_WM_DESKTOP_FILE property, which Qt does not set; without it the window
// has no entry there (no icon of its own, no grouping with its launcher). Installed on the
// application, this sets the property to QGuiApplication::desktopFileName() on every top-level
// window as its X window is made, before it is mapped, on the connection given (kept open by
// its owner).
class DesktopFileProperty : public QObject {
    Q_OBJECT

public:
    DesktopFileProperty(Display* x, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Display* x_;
};
