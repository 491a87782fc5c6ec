/*
 * Keeps the downloadedModels setting through SettingsStore as a sorted string list. Add and remove
 * each read the whole set, change it and write it all back.
 */
#include "DownloadedModels.h"

#include "platform/settings/SettingsStore.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString downloadedModelsKey = QStringLiteral("downloadedModels");

void write(const QSet<QString> &rawValues)
{
    QStringList list(rawValues.cbegin(), rawValues.cend());
    // Sorted so that the file does not change with the hash order.
    std::sort(list.begin(), list.end());
    SettingsStore::setStringList(downloadedModelsKey, list);
}

} // namespace

QSet<QString> DownloadedModels::read()
{
    const QStringList list = SettingsStore::stringList(downloadedModelsKey);
    return QSet<QString>(list.cbegin(), list.cend());
}

void DownloadedModels::add(const QSet<QString> &rawValues)
{
    // A union, so adding a value already stored leaves the list unchanged.
    write(read() | rawValues);
}

void DownloadedModels::remove(const QString &rawValue)
{
    QSet<QString> stored = read();
    stored.remove(rawValue);
    write(stored);
}
