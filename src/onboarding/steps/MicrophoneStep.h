#pragma once

#include "PermissionStep.h"

// Step 1: asks for microphone access. Shows the badge once the permission manager reports
// access, else the Grant button with its note. Coming on screen re-reads both permissions.
class MicrophoneStep : public PermissionStep
{
    Q_OBJECT
public:
    MicrophoneStep(AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor,
        QWidget *parent = nullptr);

    bool isMicrophoneGranted() const { return isGranted(); }
    void requestMicrophoneAccess();

    QPushButton *grantButton() const { return m_grantButton; }

private:
    QPushButton *m_grantButton = nullptr;
};
