#pragma once

#include "platform/core/ChangeNotifier.h"

#include <QCoroTask>

// Whether the application may capture audio. The change handler runs on the main thread whenever
// the answer of isAuthorized() may have changed; the platform watches for changes only while a
// handler is set.
class MicrophoneAccess : public ChangeNotifier
{
public:
    virtual bool isAuthorized() const = 0;
    // Asks for access and resumes, on the main thread, with the answer. Never fails: a refusal is
    // the answer false.
    virtual QCoro::Task<bool> requestAccess() = 0;
};
