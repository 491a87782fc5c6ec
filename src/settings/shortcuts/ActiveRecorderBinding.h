#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Which of a tab's shortcut recorders is capturing: the recorder's id, or none. Shared by all
// recorders of the tab; each one captures exactly while this names it.
class ActiveRecorderBinding : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString> &activeRecorderID() const { return m_activeRecorderID; }
    // Notifies only when the value changes.
    void setActiveRecorderID(std::optional<QString> id);

Q_SIGNALS:
    void activeRecorderIDChanged(const std::optional<QString> &id);

private:
    std::optional<QString> m_activeRecorderID;
};
