#pragma once

#include <functional>

#include <QObject>

class QWidget;

// Calls `hook` with the control whenever the mouse moves over it, buttons pressed or not.
class MouseMoveHook : public QObject {
public:
    MouseMoveHook(QWidget* control, std::function<void(QObject* sender)> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QObject*)> hook_;
};
