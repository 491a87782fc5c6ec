#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

// The windows that show a failed model load themselves, with a reason that stays on screen (the
// Models page, the wizard's last step). While one of them is in front of the user, a failure
// needs no desktop notice as well: the user already sees it where they are.
class ModelErrorViews
{
public:
    // Tells whether the view is where the user is now: on screen, in the active window.
    using InFront = std::function<bool()>;

    ModelErrorViews() = default;
    ModelErrorViews(const ModelErrorViews &) = delete;
    ModelErrorViews &operator=(const ModelErrorViews &) = delete;

    // Counts the view for as long as the returned handle lives.
    [[nodiscard]] std::shared_ptr<void> add(InFront inFront);
    bool anyInFront() const;

private:
    using Views = std::map<quint64, InFront>;
    std::shared_ptr<Views> m_views = std::make_shared<Views>();
    quint64 m_nextId = 0;
};
