/*
 * Implements SettingsStore as static functions over one QSettings object shared by all of them.
 * Each reader goes through stored(), which turns the invalid QVariant of a missing key into an
 * empty optional. The reader then converts the value or refuses it. Writers only set the value in
 * QSettings; sync() and clear() write to disk at once.
 */
#include "SettingsStore.h"

#include <QSettings>

namespace {

QSettings &store()
{
    // Built on the first call and shared by every function here; the language makes the
    // construction of a local static thread-safe.
    static QSettings settings(
        QSettings::NativeFormat, QSettings::UserScope, SettingsStore::organizationName, SettingsStore::applicationName);
    return settings;
}

std::optional<QVariant> stored(const QString &key)
{
    const QVariant value = store().value(key);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

} // namespace

bool SettingsStore::contains(const QString &key)
{
    return store().contains(key);
}

void SettingsStore::remove(const QString &key)
{
    store().remove(key);
}

void SettingsStore::clear()
{
    store().clear();
    // Syncing at once puts the emptied store on disk even if the process ends before QSettings
    // writes it on its own.
    store().sync();
}

bool SettingsStore::boolValue(const QString &key)
{
    const auto value = stored(key);
    if (!value)
        return false;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    // The INI format reads every value back as text.
    const QString text = value->toString().trimmed().toLower();
    // So stored text " True " or "1" reads as true, while "yes" or "on" reads as false.
    return text == QLatin1String("true") || text == QLatin1String("1");
}

std::optional<QString> SettingsStore::stringValue(const QString &key)
{
    const auto value = stored(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QStringList) {
        // A one-element list and a string look alike in the INI format.
        const QStringList list = value->toStringList();
        // A list of two or more elements has no single string value and reads as absent.
        return list.size() == 1 ? std::optional<QString>(list.first()) : std::nullopt;
    }
    if (!value->canConvert<QString>())
        return std::nullopt;
    return value->toString();
}

QStringList SettingsStore::stringList(const QString &key)
{
    const auto value = stored(key);
    if (!value)
        return {};
    return value->toStringList();
}

std::optional<double> SettingsStore::doubleValue(const QString &key)
{
    const auto value = stored(key);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double number = value->toDouble(&ok);
    // Text that is not a number, such as "abc", fails the conversion and reads as absent instead
    // of 0.
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QByteArray> SettingsStore::dataValue(const QString &key)
{
    const auto value = stored(key);
    if (!value || !value->canConvert<QByteArray>())
        return std::nullopt;
    return value->toByteArray();
}

void SettingsStore::setBool(const QString &key, bool value)
{
    store().setValue(key, value);
}

void SettingsStore::setString(const QString &key, const QString &value)
{
    store().setValue(key, value);
}

void SettingsStore::setStringList(const QString &key, const QStringList &value)
{
    store().setValue(key, value);
}

void SettingsStore::setDouble(const QString &key, double value)
{
    store().setValue(key, value);
}

void SettingsStore::setData(const QString &key, const QByteArray &value)
{
    store().setValue(key, value);
}

void SettingsStore::sync()
{
    store().sync();
}
