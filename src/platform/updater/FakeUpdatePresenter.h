#pragma once

#include "UpdatePresenter.h"

#include <QList>

// Records what it is asked to show; a test opens the release page through `acceptLast`.
class FakeUpdatePresenter : public UpdatePresenter
{
public:
    void present(const UpdateCheckResult &result, std::function<void()> openReleasePage, QWidget *origin) override
    {
        results.append(result);
        origins.append(origin);
        m_open = std::move(openReleasePage);
    }

    bool canOpenReleasePage() const { return bool(m_open); }

    // Acts as the user choosing to open the release page of the last shown result.
    void acceptLast()
    {
        if (m_open)
            m_open();
    }

    QList<UpdateCheckResult> results;
    QList<QWidget *> origins;

private:
    std::function<void()> m_open;
};
