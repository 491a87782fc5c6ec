/*
 * Locates the real Whisper model file for tests and installs it as a symlink where the app expects
 * a downloaded model.
 */
#include "RealWhisperModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString RealWhisperModel::file()
{
    const QString overridden = qEnvironmentVariable("QUILLVANE_REAL_MODEL");
    // An empty QUILLVANE_REAL_MODEL counts as unset and falls back to the build-time path.
    return overridden.isEmpty() ? QStringLiteral(QUILLVANE_REAL_MODEL_FILE) : overridden;
}

bool RealWhisperModel::available(QString *reason)
{
    const QFileInfo info(file());
    // A zero-length file counts as missing.
    if (info.isFile() && info.size() > 0)
        return true;
    if (reason)
        *reason
            = QStringLiteral("the real Whisper model %1 is missing: run scripts/setup, which fetches and converts it")
                  .arg(info.filePath());
    return false;
}

bool RealWhisperModel::installAt(const QString &path, QString *error)
{
    if (!available(error))
        return false;
    // Any existing file at path is removed first, since QFile::link does not replace one. The link
    // target is absolute so the link resolves from any folder.
    QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !QFile::link(QFileInfo(file()).absoluteFilePath(), path)) {
        if (error)
            *error = QStringLiteral("cannot link %1 to %2").arg(path, file());
        return false;
    }
    return true;
}
