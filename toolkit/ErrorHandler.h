#pragma once

#include <exception>
#include <utility>

#include <QApplication>

#include "toolkit/QtTranslations.h"

// The application's one error handler: an error raised inside a handler ends that handler
// and is shown in a message box; the program goes on.
// The box is transient for the open dialog or else for the owner set here (the main window),
// and stays on top with it when the window does.
void ShowHandlerError(const std::exception& e);
void SetErrorBoxOwner(QWidget* window);

// Ends a handler early, with no box, because the program is ending (Application::EndSoon):
// a render thrown out this way is left unfinished and never shown as done.
struct HandlerInterrupted {};

namespace detail {
template <class F, class R, class C, class... A>
auto GuardedCall(F f, R (C::*)(A...) const)
{
    // Same parameters as the handler, so a signal passes only what the handler takes.
    return [f = std::move(f)](A... args) {
        try {
            f(args...);
        } catch (const std::exception& e) {
            ShowHandlerError(e);
        } catch (const HandlerInterrupted&) {
        }
    };
}
}  // namespace detail

// Wraps an event handler so no exception leaves it into Qt's dispatch.
template <class F>
auto Guarded(F f)
{
    return detail::GuardedCall(std::move(f), &F::operator());
}

// The application object: Qt's own texts in the user's language; also catches what escapes
// an event handler not wrapped above.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) { LoadQtTranslations(*this); }
    bool notify(QObject* receiver, QEvent* event) override;

    // The program is to end as soon as the handler that runs has returned; whoever calls this
    // tells the event loop to quit (an exit signal's restore does both). From then on no render runs to its end, and the user's input,
    // queued or still to come, is dropped rather than served.
    static void EndSoon();
    static bool Ending();
};
