#pragma once

#include <QCoroTask>

#include <functional>

// Whether the application may capture audio.
class MicrophoneAccess
{
public:
    using ChangeHandler = std::function<void()>;

    virtual ~MicrophoneAccess() = default;

    virtual bool isAuthorized() const = 0;
    // Asks for access and resumes, on the main thread, with the answer. Never fails: a refusal is
    // the answer false.
    virtual QCoro::Task<bool> requestAccess() = 0;

    // Runs `handler` on the main thread whenever the answer of isAuthorized() may have changed.
    // One handler at a time: a new one replaces the last, an empty one stops the calls. The
    // platform watches for changes only while a handler is set.
    virtual void setChangeHandler(ChangeHandler handler) { m_changed = std::move(handler); }
    bool isWatched() const { return bool(m_changed); }

protected:
    void notifyChanged() const
    {
        if (m_changed)
            m_changed();
    }

private:
    ChangeHandler m_changed;
};
