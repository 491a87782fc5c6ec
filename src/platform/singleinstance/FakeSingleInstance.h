#pragma once

#include "SingleInstance.h"

// A single instance whose answers a test sets: `claim()` returns `isFirst`; `requestReopen()`
// counts the request and returns `reopenAnswered`.
class FakeSingleInstance : public SingleInstance
{
    Q_OBJECT

public:
    using SingleInstance::SingleInstance;

    bool claim() override
    {
        ++claims;
        return isFirst;
    }

    bool requestReopen() override
    {
        ++reopenRequests;
        return reopenAnswered;
    }

    // Acts as another launch asking this instance to reopen.
    void simulateReopen() { Q_EMIT reopenRequested(); }

    bool isFirst = true;
    bool reopenAnswered = true;
    int claims = 0;
    int reopenRequests = 0;
};
