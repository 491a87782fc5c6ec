#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class GlossyIconTile;
class QLabel;
class SettingsCapsuleButton;

// One permission: a tile (the permission's symbol while missing, a check mark in green while
// granted), the permission's name and state, and while missing a button that asks for it.
class PermissionRow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString icon;
        QColor color;
        QString title;
        QString grantedLabel;
        QString deniedLabel;
        QString actionLabel;
        QColor grantedColor;
    };

    PermissionRow(Content content, bool granted, std::function<void()> action, QWidget *parent = nullptr);

    bool granted() const { return m_granted; }
    void setGranted(bool granted);

    GlossyIconTile *tile() const { return m_tile; }
    QLabel *statusLabel() const { return m_status; }
    // Shown only while the permission is missing.
    SettingsCapsuleButton *actionButton() const { return m_button; }

private:
    void apply();

    Content m_content;
    bool m_granted;
    std::function<void()> m_action;
    GlossyIconTile *m_tile = nullptr;
    QLabel *m_status = nullptr;
    SettingsCapsuleButton *m_button = nullptr;
};
