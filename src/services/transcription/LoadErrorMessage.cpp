#include "LoadErrorMessage.h"

#include "ModelFolders.h"

#include <QStringList>

#include <cerrno>

namespace {

bool containsAny(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.contains(word, Qt::CaseSensitive))
            return true;
    }
    return false;
}

// `text` without the full stop that ends it, so a sentence can follow with one stop between.
QString withoutClosingStop(const QString &text)
{
    return text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String("..")) ? text.chopped(1) : text;
}

} // namespace

QString loadErrorMessage(WhisperModelSize size, const QString &d, int systemError)
{
    // Causes that deleting and downloading again would not mend, or that need saying: tested
    // first, by the system's error number or by phrases that only the model file checks and
    // the download client write.
    if (systemError == EACCES || systemError == EPERM)
        return QStringLiteral("No permission to use the model files for ") + modelDisplayName(size)
            + QStringLiteral(". Check the permissions of ")
            + ModelFolders::variantFolder(ModelFolders::downloadLocation(), size)
            + QStringLiteral(" and the folders that contain it.");
    if (d.contains(QStringLiteral("not a regular file")))
        return QStringLiteral("The model file for ") + modelDisplayName(size)
            + QStringLiteral(" is not a regular file. Delete model files and download again.");
    if (d.contains(QStringLiteral("holds another model size")))
        return QStringLiteral("The model file for ") + modelDisplayName(size)
            + QStringLiteral(" holds another model size. Delete model files and download again.");
    if (d.contains(QStringLiteral("changed since it was installed")))
        return QStringLiteral("The model file for ") + modelDisplayName(size)
            + QStringLiteral(" is damaged: it has changed since it was installed. Delete model files and download "
                             "again.");
    if (containsAny(d, {QStringLiteral("No models found"), QStringLiteral("404")}))
        return QStringLiteral("Model ‘") + modelFolderName(size)
            + QStringLiteral("’ was not found in the whisper.cpp model repository. Check the model name.");
    // A file missing from the download's folders (ENOENT, whose English text is "No such file
    // or directory").
    if (systemError == ENOENT
        || containsAny(d,
            {QStringLiteral("incomplete"), QStringLiteral("couldn’t be moved"),
                QStringLiteral("No such file or directory")}))
        return QStringLiteral("Download cache is corrupted for ") + modelDisplayName(size)
            + QStringLiteral(". Delete model files and download again.");
    if (containsAny(d,
            {QStringLiteral("Could not connect"), QStringLiteral("NSURLErrorDomain"), QStringLiteral("network"),
                QStringLiteral("timed out")}))
        return QStringLiteral("Network error: ") + withoutClosingStop(d)
            + QStringLiteral(". Check your internet and ensure your firewall allows outgoing connections.");
    if (d.contains(QStringLiteral("cancelled")))
        return QStringLiteral("Download was cancelled.");
    return QStringLiteral("Failed to load model: ") + d;
}
