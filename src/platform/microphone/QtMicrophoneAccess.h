#pragma once

#include "MicrophoneAccess.h"

#include <QByteArrayList>
#include <QTimer>

#include <memory>

class QMediaDevices;

// Authorized when the sound server offers at least one audio input; a request reads that again
// (a desktop session grants capture to every client of its sound server). While watched, it
// announces inputs plugged in or removed: Qt keeps its list of inputs current but does not say
// so on every backend, so the list is compared once a second, only while a handler is set.
class QtMicrophoneAccess : public MicrophoneAccess
{
public:
    QtMicrophoneAccess();
    ~QtMicrophoneAccess() override;

    bool isAuthorized() const override;
    QCoro::Task<bool> requestAccess() override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    static QByteArrayList inputIds();
    void compareInputs();

    std::unique_ptr<QMediaDevices> m_devices;
    QTimer m_poll;
    QByteArrayList m_inputs;
};
