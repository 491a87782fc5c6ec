#pragma once

#include "onboarding/widgets/ServiceConnections.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class AppState;
class GrantedBadge;
class PermissionsManager;
class QPushButton;
class QVBoxLayout;
class StepIcon;
class StepLayout;

// A step that asks for one permission: its symbol, title and explanation, then a badge once the
// permission manager reports the permission, else the request controls the step adds. It follows
// whichever permission manager AppState holds; coming on screen calls refresh().
class PermissionStep : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString objectName;
        int spacing = 0;
        // The symbol while the permission is missing, and once it is granted.
        QString symbol;
        QString grantedSymbol;
        QString title;
        // Markup: **bold** runs.
        QString explanation;
        QString grantedText;
        bool (PermissionsManager::*isGranted)() const = nullptr;
        void (PermissionsManager::*grantedChanged)() = nullptr;
    };

    ~PermissionStep() override;

    StepIcon *icon() const { return m_icon; }
    GrantedBadge *badge() const { return m_badge; }

    // Re-reads the microphone and accessibility flags of the permission manager.
    void refreshPermissionFlags();

protected:
    PermissionStep(AppState &appState, const Content &content, const QColor &iconColor, const QColor &grantedColor,
        QWidget *parent);

    bool isGranted() const;
    AppState &appState() const { return m_appState; }

    // The column of request controls, shown while the permission is missing.
    QWidget *request() const { return m_request; }
    QVBoxLayout *requestLayout() const { return m_requestLayout; }
    // Adds the prominent request button, centred, with `symbol` in white before its text.
    QPushButton *addRequestButton(const QString &text, const QString &objectName, const QString &symbol);
    // Places the request controls (at the full width or centred), closes the layout and starts
    // following the permission manager. The last call of a step's constructor.
    void finishSetup(bool requestAtFullWidth);

    // Called each time the step comes on screen.
    virtual void refresh();

    void showEvent(QShowEvent *event) override;

private:
    void followManager();
    void redraw();

    AppState &m_appState;
    Content m_content;
    QColor m_iconColor;
    QColor m_grantedColor;
    std::unique_ptr<StepLayout> m_layout;
    StepIcon *m_icon = nullptr;
    GrantedBadge *m_badge = nullptr;
    QWidget *m_request = nullptr;
    QVBoxLayout *m_requestLayout = nullptr;
    ServiceConnections<PermissionsManager> m_manager;
};
