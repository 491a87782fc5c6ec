#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The user's settings: QSettings in its native format under the organization and application
// name "Quillvane" ($XDG_CONFIG_HOME/Quillvane/Quillvane.conf). Absent keys read as false,
// nothing or 0, and a value of the wrong kind reads as absent.
class SettingsStore
{
public:
    static constexpr auto organizationName = "Quillvane";
    static constexpr auto applicationName = "Quillvane";

    static bool contains(const QString &key);
    static void remove(const QString &key);
    static void clear();

    static bool boolValue(const QString &key);
    static std::optional<QString> stringValue(const QString &key);
    static QStringList stringList(const QString &key);
    static std::optional<double> doubleValue(const QString &key);
    static std::optional<QByteArray> dataValue(const QString &key);

    static void setBool(const QString &key, bool value);
    static void setString(const QString &key, const QString &value);
    static void setStringList(const QString &key, const QStringList &value);
    static void setDouble(const QString &key, double value);
    static void setData(const QString &key, const QByteArray &value);

    // Writes pending changes to disk at once.
    static void sync();
};
