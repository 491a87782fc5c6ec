#pragma once

#include "UpdateCheckResult.h"

#include <functional>

// Shows the outcome of a user-initiated update check.
class UpdatePresenter
{
public:
    virtual ~UpdatePresenter() = default;

    // Shows `result` without blocking. For an available update, `openReleasePage` is to be
    // called when the user asks to see the release page; it is empty when there is none.
    virtual void present(const UpdateCheckResult &result, std::function<void()> openReleasePage) = 0;
};
