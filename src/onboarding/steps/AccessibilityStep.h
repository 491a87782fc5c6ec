#pragma once

#include "onboarding/widgets/ServiceConnections.h"

#include <QColor>
#include <QWidget>

class AppState;
class GrantedBadge;
class PermissionsManager;
class QPushButton;
class StepIcon;

// Step 2: sends the user to the desktop's accessibility settings. Shows the badge once the
// permission manager reports access, else the settings button and a how-to box. Coming on
// screen re-reads both permissions and, while access is missing, starts the manager's poll.
class AccessibilityStep : public QWidget
{
    Q_OBJECT
public:
    AccessibilityStep(AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor,
        QWidget *parent = nullptr);

    bool isAccessibilityGranted() const;
    void refreshAccessibilityAndPoll();
    void openAccessibilitySettings();

    StepIcon *icon() const { return m_icon; }
    QPushButton *settingsButton() const { return m_settingsButton; }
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
    QPushButton *m_settingsButton = nullptr;
    ServiceConnections<PermissionsManager> m_manager;
};
