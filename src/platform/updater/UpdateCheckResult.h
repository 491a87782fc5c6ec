#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// What one update check found.
struct UpdateCheckResult
{
    enum class Outcome { upToDate, updateAvailable, failed };

    Outcome outcome = Outcome::failed;
    QString currentVersion; // the running version
    QString latestVersion; // the feed's newest version as shown to the user (empty on failure)
    QUrl releasePage; // where to read about / get the newer version (may be empty)
    QString error; // why the check failed (only for `failed`)

    static UpdateCheckResult failure(QString currentVersion, QString error)
    {
        UpdateCheckResult result;
        result.currentVersion = std::move(currentVersion);
        result.error = std::move(error);
        return result;
    }
};

Q_DECLARE_METATYPE(UpdateCheckResult)
