#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

// A window that asked to be maximised before it was mapped, under a window manager that may
// take it in without maximising it after all: weston's for Xwayland now and then writes the
// window's state back without it, before and after it maps the window. Each time the window's
// state (_NET_WM_STATE) is written or the window is moved or sized, `ask` is called, which
// asks again when the window manager has the window and it is not maximised. Once the window
// has been seen maximised under the window manager, or after a few asks, the watch ends: a
// window the user restores later stays restored.
class StayMaximised : public QObject, public QAbstractNativeEventFilter {
public:
    enum class Answer {
        NotManaged,  // the window manager has not taken the window in yet: nothing asked
        Maximised,
        Asked,
    };
    StayMaximised(QWidget* window, unsigned long stateAtom, std::function<Answer()> ask);
    ~StayMaximised() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void StateWritten();

    QWidget* window_;
    unsigned long stateAtom_;
    std::function<Answer()> ask_;
    int asked_ = 0;
    bool pending_ = false;
    bool done_ = false;
};
