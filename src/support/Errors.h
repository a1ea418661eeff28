#pragma once
// Errors are exceptions: an error that escapes an operation ends it and its message is shown
// (window) or printed (headless front end).
#include <QString>
#include <stdexcept>

class EZolvError : public std::runtime_error {
public:
    explicit EZolvError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const noexcept { return m_message; }

private:
    QString m_message;
};
