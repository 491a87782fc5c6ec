#pragma once

#include <functional>

// The change handler of a platform interface whose answers may change: what changes, and on
// which thread the handler runs, the interface says. One handler at a time: a new one replaces
// the last, an empty one stops the calls.
class ChangeNotifier
{
public:
    using ChangeHandler = std::function<void()>;

    virtual ~ChangeNotifier() = default;

    virtual void setChangeHandler(ChangeHandler handler) { m_changed = std::move(handler); }
    // Whether a handler is set: a backend need watch the platform only then.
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
