/*
 * Keeps a check box in step with a LoginItem registration. It shows the registration after
 * construction and on every show. A user click asks the LoginItem for the change, shows the
 * registration again, and emits either succeeded or failed with the error.
 */
#include "LoginItemToggle.h"

#include "platform/logging/Logger.h"
#include "platform/loginitem/LoginItem.h"
#include "platform/look/ControlStyle.h"

#include <QShowEvent>
#include <QSignalBlocker>

LoginItemToggle::LoginItemToggle(std::shared_ptr<LoginItem> loginItem, const QString &title, QWidget *parent)
    : QCheckBox(title, parent)
    , m_loginItem(std::move(loginItem))
{
    setObjectName(QStringLiteral("loginItemToggle"));
    setStyle(ControlStyle::instance());
    setAccessibleName(QStringLiteral("Launch at Login"));
    refresh();
    // clicked fires only on user action, so the setChecked calls in refresh never trigger apply.
    connect(this, &QCheckBox::clicked, this, &LoginItemToggle::apply);
}

void LoginItemToggle::refresh()
{
    // Blocks signals so that showing the registration does not notify other listeners of a change.
    const QSignalBlocker blocker(this);
    // Without a LoginItem the box is always unchecked.
    setChecked(m_loginItem && m_loginItem->isEnabled());
}

void LoginItemToggle::showEvent(QShowEvent *event)
{
    QCheckBox::showEvent(event);
    refresh();
}

void LoginItemToggle::apply(bool enabled)
{
    if (!m_loginItem) {
        refresh();
        return;
    }
    const Status status = m_loginItem->setEnabled(enabled);
    // Re-read after every attempt, so after a failed change the box shows the actual registration
    // and not the click.
    refresh();
    if (status) {
        Q_EMIT succeeded();
        return;
    }
    // Logs whether enabling or disabling failed, together with the error, before emitting failed.
    Logger::log(QStringLiteral("[LoginItem] Failed to %1 launch at login: %2")
                    .arg(enabled ? QStringLiteral("enable") : QStringLiteral("disable"), status.error()));
    Q_EMIT failed(status.error());
}
