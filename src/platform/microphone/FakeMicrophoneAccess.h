#pragma once

#include "MicrophoneAccess.h"

#include "platform/clock/Clock.h"

#include <chrono>

// Answers requests with `requestAnswer` after `requestDelay` on the current clock (so a test can
// hold the request open), and counts them. Setting `authorized` directly is a change nobody
// announces; changeAuthorization() announces it.
class FakeMicrophoneAccess : public MicrophoneAccess
{
public:
    bool isAuthorized() const override { return authorized; }
    QCoro::Task<bool> requestAccess() override
    {
        ++requests;
        const bool answer = requestAnswer;
        if (requestDelay.count() > 0)
            co_await Clock::current().sleep(requestDelay);
        co_return answer;
    }

    // An input device arrived (true) or the last one went away (false), announced as the
    // platform announces it.
    void changeAuthorization(bool value)
    {
        authorized = value;
        notifyChanged();
    }

    bool authorized = false;
    bool requestAnswer = false;
    std::chrono::milliseconds requestDelay {0};
    int requests = 0;
};
