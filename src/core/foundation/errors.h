#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvane {

// Base of the console's own errors. toString() is the text a page shows for the failure.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    virtual QString toString() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// A plain failure: "Exception: " + message.
class Exception : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("Exception: ") + message(); }
};

// Text that does not have the expected form (ISO-8601, JSON, numbers).
class FormatException : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("FormatException: ") + message(); }
};

// A value of the wrong kind (a string where a number is expected, a missing required key).
class TypeError : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("TypeError: ") + message(); }
};

// An argument outside its allowed set: "Invalid argument(s): " + message.
class ArgumentError : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("Invalid argument(s): ") + message(); }
};

// An operation called in a state that does not allow it: "Bad state: " + message.
class StateError : public Error {
public:
    using Error::Error;
    QString toString() const override { return QStringLiteral("Bad state: ") + message(); }
};

// The text form of any caught exception: our own errors by toString(), others by what().
QString errorText(const std::exception_ptr& error);
QString errorText(const std::exception& error);

} // namespace korvane
