#pragma once

#include "PermissionStep.h"

// Step 2: sends the user to the desktop's accessibility settings. Shows the badge once the
// permission manager reports access, else the settings button and a how-to box. Coming on
// screen re-reads both permissions and, while access is missing, starts the manager's poll.
class AccessibilityStep : public PermissionStep
{
    Q_OBJECT
public:
    AccessibilityStep(AppState &appState, const QColor &accent, const QColor &iconColor, const QColor &grantedColor,
        QWidget *parent = nullptr);

    bool isAccessibilityGranted() const { return isGranted(); }
    void refreshAccessibilityAndPoll();
    void openAccessibilitySettings();

    QPushButton *settingsButton() const { return m_settingsButton; }

protected:
    void refresh() override;

private:
    QPushButton *m_settingsButton = nullptr;
};
