#pragma once

#include "PermissionStep.h"

// Step 1: asks for microphone access. Shows the badge once the permission manager reports
// access, else the Grant button with its note. Coming on screen re-reads both permissions; while
// on screen it follows input devices as they are plugged in and out.
class MicrophoneStep : public PermissionStep
{
    Q_OBJECT
public:
    MicrophoneStep(AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor,
        QWidget *parent = nullptr);

    bool isMicrophoneGranted() const { return isGranted(); }
    void requestMicrophoneAccess();

    QPushButton *grantButton() const { return m_grantButton; }

protected:
    void refresh() override;
    void hideEvent(QHideEvent *event) override;

private:
    void followInputDevices();

    QPushButton *m_grantButton = nullptr;
    std::shared_ptr<void> m_followingInputs;
};
