#pragma once

#include "onboarding/widgets/ServiceConnections.h"

#include <QColor>
#include <QWidget>

class AppState;
class GrantedBadge;
class PermissionsManager;
class QLabel;
class QPushButton;
class StepIcon;

// Step 1: asks for microphone access. Shows the badge once the permission manager reports
// access, else the Grant button with its note. Coming on screen re-reads both permissions.
class MicrophoneStep : public QWidget
{
    Q_OBJECT
public:
    MicrophoneStep(AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor,
        QWidget *parent = nullptr);

    bool isMicrophoneGranted() const;
    void refreshPermissionFlags();
    void requestMicrophoneAccess();

    StepIcon *icon() const { return m_icon; }
    QPushButton *grantButton() const { return m_grantButton; }
    GrantedBadge *badge() const { return m_badge; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followManager();
    void redraw();

    AppState &m_appState;
    QColor m_iconColor;
    QColor m_grantedColor;
    StepIcon *m_icon = nullptr;
    GrantedBadge *m_badge = nullptr;
    QWidget *m_request = nullptr;
    QPushButton *m_grantButton = nullptr;
    ServiceConnections<PermissionsManager> m_manager;
};
