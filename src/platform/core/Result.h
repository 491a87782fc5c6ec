#pragma once

#include <QString>

#include <optional>
#include <utility>

// The outcome of an operation that can fail: a value, or the reason why there is none.
// Services return these instead of throwing across their boundary.
//
// A failure that the system reported also carries its error number (errno): the reason's text
// holds the system's message in the user's language, so a caller that reacts to the cause
// (no permission, a missing file) asks `systemError()`, never the words of the text.
template<typename T> class Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    { } // NOLINT(google-explicit-constructor)

    static Result failure(QString reason, int systemError = 0)
    {
        Result result;
        result.m_error = std::move(reason);
        result.m_systemError = systemError;
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }

    const QString &error() const { return m_error; }
    // The system's error number behind the failure; 0 when the system reported none.
    int systemError() const { return m_systemError; }

private:
    Result() = default;

    std::optional<T> m_value;
    QString m_error;
    int m_systemError = 0;
};

// An operation that yields nothing but can fail.
class Status
{
public:
    static Status success() { return Status(); }
    static Status failure(QString reason, int systemError = 0)
    {
        Status status;
        status.m_ok = false;
        status.m_error = std::move(reason);
        status.m_systemError = systemError;
        return status;
    }
    // The failure of `result` (which must have failed), with its cause.
    template<typename T> static Status failureOf(const Result<T> &result)
    {
        return failure(result.error(), result.systemError());
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &error() const { return m_error; }
    // The system's error number behind the failure; 0 when the system reported none.
    int systemError() const { return m_systemError; }

private:
    bool m_ok = true;
    QString m_error;
    int m_systemError = 0;
};
