#pragma once

#include "LoginItem.h"

#include <QList>
#include <QString>

#include <optional>

// Keeps the registration in memory; records each request and fails them all with `failure`
// when that is set.
class FakeLoginItem : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    Status setEnabled(bool value) override
    {
        requests.append(value);
        if (failure)
            return Status::failure(*failure);
        enabled = value;
        return Status::success();
    }

    bool enabled = false;
    std::optional<QString> failure;
    QList<bool> requests;
};
