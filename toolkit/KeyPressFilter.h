#pragma once

#include <functional>

#include <QObject>

class QLineEdit;

// Lets a handler see, replace or drop each character of a key press before the field
// inserts it. Setting the character to Escape (27) drops it; characters outside the Basic
// Multilingual Plane are dropped without asking. Keys that produce
// no character (arrows, Delete, ...) and Tab/Shift+Tab, which move the focus, pass untouched.
// Input methods are off in the field: composed text would reach it without a key press.
class KeyPressFilter : public QObject {
public:
    using Hook = std::function<void(QChar& key)>;

    KeyPressFilter(QLineEdit* edit, Hook hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    Hook hook_;
};
