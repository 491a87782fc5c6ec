#pragma once

#include "UpdateCheckResult.h"

#include <functional>

class QWidget;

// Shows the outcome of a user-initiated update check.
class UpdatePresenter
{
public:
    virtual ~UpdatePresenter() = default;

    // Shows `result` without blocking, above `origin` (the window the check was asked from) when
    // there is one. For an available update, `openReleasePage` is to be called when the user
    // asks to see the release page; it is empty when there is none.
    virtual void present(const UpdateCheckResult &result, std::function<void()> openReleasePage, QWidget *origin) = 0;
};
