#include "LoadErrorMessage.h"

#include "ModelFolders.h"
#include "ModelRepository.h"

#include <QRegularExpression>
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

// `text` with the size's ggml file named as the model the user knows: "the model file
// ggml-small.bin" reads "the Standard model file", any other "ggml-small.bin" "the Standard
// model". The file at the end of a path stays, since the path is where to look.
QString namingTheModel(const QString &text, WhisperModelSize size)
{
    const QString name = modelDisplayName(size);
    // The file name on its own: neither the last part of a path nor inside a longer name.
    const QString file = QStringLiteral("(?<![\\w/.-])") + QRegularExpression::escape(ModelRepository::fileName(size))
        + QStringLiteral("(?![\\w-]|\\.\\w)");
    QString named = text;
    named.replace(
        QRegularExpression(QStringLiteral("\\b(?:model )?file ") + file), name + QStringLiteral(" model file"));
    named.replace(QRegularExpression(file), QStringLiteral("the ") + name + QStringLiteral(" model"));
    return named;
}

} // namespace

QString loadErrorMessage(WhisperModelSize size, const QString &d, int systemError)
{
    // Causes that downloading again would not mend: tested first, by the system's error number
    // or by a phrase that only the engine writes.
    if (systemError == EACCES || systemError == EPERM)
        return QStringLiteral("No permission to use the model files for ") + modelDisplayName(size)
            + QStringLiteral(". Check the permissions of ")
            + ModelFolders::variantFolder(ModelFolders::downloadLocation(), size)
            + QStringLiteral(" and the folders that contain it.");
    // A model file on disk that failed the model check and could not make way for a fresh
    // download (the engine removes such a file and downloads the model again).
    if (d.contains(QStringLiteral("could not be removed")))
        return QStringLiteral("The model file for ") + modelDisplayName(size)
            + QStringLiteral(" is damaged and could not be removed. Remove the folder ")
            + ModelFolders::variantFolder(ModelFolders::downloadLocation(), size)
            + QStringLiteral(" in the file manager, then download the model again.");
    if (containsAny(d, {QStringLiteral("No models found"), QStringLiteral("404")}))
        return QStringLiteral("Model ‘") + modelFolderName(size)
            + QStringLiteral("’ was not found in the whisper.cpp model repository. Check the model name.");
    // A download that the client proved incomplete or damaged, or could not install, or whose
    // files went missing (ENOENT, whose English text is "No such file or directory"): the
    // client has discarded what arrived, so the next download starts from the first byte.
    if (systemError == ENOENT
        || containsAny(d,
            {QStringLiteral("incomplete"), QStringLiteral("couldn’t be moved"),
                QStringLiteral("No such file or directory")}))
        return QStringLiteral("The download of ") + modelDisplayName(size)
            + QStringLiteral(" was incomplete or damaged and has been discarded. Downloading it again starts afresh.");
    if (containsAny(d,
            {QStringLiteral("Could not connect"), QStringLiteral("NSURLErrorDomain"), QStringLiteral("network"),
                QStringLiteral("timed out")}))
        return QStringLiteral("Network error: ") + withoutClosingStop(namingTheModel(d, size))
            + QStringLiteral(". Check your internet and ensure your firewall allows outgoing connections.");
    if (d.contains(QStringLiteral("cancelled")))
        return QStringLiteral("Download was cancelled.");
    return QStringLiteral("Failed to load model: ") + namingTheModel(d, size);
}
