/*
 * Builds a horizontal row: the tile, the title above the status text, and a capsule button that
 * calls the stored action. Every part that depends on the granted state is set only in apply,
 * which both the constructor and setGranted call. Construction therefore has to create the tile,
 * label and button before that first apply.
 */
#include "PermissionRow.h"

#include "GlossyIconTile.h"
#include "SettingsCapsuleButton.h"
#include "SettingsColors.h"
#include "SettingsIcons.h"
#include "SettingsText.h"

#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PermissionRow::PermissionRow(Content content, bool granted, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_granted(granted)
    , m_action(std::move(action))
{
    // Deriving the object name from the title gives each row a distinct name that it can be found
    // by.
    setObjectName(m_content.title + QStringLiteral("PermissionRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    GlossyIconTile::Look look;
    // The shadow is weaker, tighter and dropped one point, compared with the tile's default of
    // opacity 0.9, radius 5 and no offset.
    look.shadowOpacity = 0.35;
    look.shadowRadius = 1;
    look.shadowOffset = QPointF(0, 1);
    m_tile = new GlossyIconTile(m_content.icon, look, this);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(SettingsText::label(m_content.title, Look::TextSize::body, QFont::Medium, this));
    m_status = SettingsText::label(QString(), Look::TextSize::footnote, QFont::Normal, this);
    m_status->setObjectName(QStringLiteral("permissionStatus"));
    SettingsText::setTextColor(m_status, SettingsColors::secondary(palette()));
    texts->addWidget(m_status);
    row->addLayout(texts);
    // The stretch pushes the button to the trailing edge.
    row->addStretch(1);

    SettingsCapsuleButton::Look buttonLook;
    buttonLook.color = m_content.color;
    buttonLook.horizontalPadding = 11;
    buttonLook.verticalPadding = 5;
    buttonLook.outlineOpacity = 0.3;
    buttonLook.outlineWidth = 1;
    m_button = new SettingsCapsuleButton(m_content.actionLabel, QString(), buttonLook, this);
    m_button->setObjectName(QStringLiteral("permissionAction"));
    // When the action is empty, a click does nothing instead of calling an empty std::function,
    // which would throw bad_function_call.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    apply();
}

void PermissionRow::setGranted(bool granted)
{
    // Setting the same state again returns early, so the tile and the label are left untouched.
    if (m_granted == granted)
        return;
    m_granted = granted;
    apply();
}

void PermissionRow::apply()
{
    m_tile->setColor(m_granted ? m_content.grantedColor : m_content.color);
    m_tile->setIconName(m_granted ? SettingsIcons::checkmark : m_content.icon);
    m_tile->setSymbolSize(m_granted ? 10 : 11);
    m_status->setText(m_granted ? m_content.grantedLabel : m_content.deniedLabel);
    // Hiding the button once the permission is granted leaves the stretch to fill the trailing
    // space.
    m_button->setVisible(!m_granted);
}
