#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// An error raised by the platform inside a handler: a text that is no number, a file that
// cannot be created. It ends the handler and the application's error handler shows its
// message in a message box; the program then goes on.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString Message() const { return QString::fromStdString(what()); }
};
