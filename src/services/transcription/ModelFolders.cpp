/*
 * Builds the paths of the two model locations under the Documents folder and does the file-system
 * work on them: creating the locations, clearing stale download bookkeeping, checking for a
 * variant, and deleting variants and their bookkeeping. Paths are built as Qt strings and
 * converted to native paths only at each std::filesystem call. Those calls use the error_code
 * overloads, so a failure comes back as a value; it is formatted by `describe` and logged, or
 * handed to the caller by `removeVariant`.
 */
#include "ModelFolders.h"

#include "ModelRepository.h"
#include "platform/logging/Logger.h"
#include "platform/modelhub/ModelHubPaths.h"
#include "platform/paths/Paths.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

// Encodes with the same file-name encoding Qt uses, so a name with non-ASCII characters reaches
// the file system as QFile would write it.
std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// An item (folder, file or link) exists at `path`.
bool itemExists(const QString &path)
{
    // symlink_status does not follow links, so a dangling link still counts as existing; when the
    // status cannot be read it reads as not found, and the item counts as absent.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(nativePath(path), error));
}

// One line with the error's category name, its number, the system's message in the locale's
// encoding, and the path it concerns.
QString describe(const std::error_code &error, const QString &path)
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\" Path=%4")
        .arg(QString::fromLatin1(error.category().name()))
        .arg(error.value())
        .arg(QString::fromLocal8Bit(error.message().c_str()), path);
}

// Removes `path` with everything in it; the error text on failure.
std::optional<QString> removeAll(const QString &path)
{
    std::error_code error;
    // remove_all on a link removes the link itself, not what it leads to.
    std::filesystem::remove_all(nativePath(path), error);
    if (error)
        return describe(error, path);
    return std::nullopt;
}

} // namespace

QString ModelFolders::downloadLocation()
{
    const QString documents = Paths::documentsFolder();
    if (documents.isEmpty())
        return {};
    return documents + QStringLiteral("/huggingface/models/") + ModelRepository::owner + QLatin1Char('/')
        + ModelRepository::name;
}

QStringList ModelFolders::modelFolders()
{
    const QString documents = Paths::documentsFolder();
    if (documents.isEmpty())
        return {};
    // The download location comes first.
    return {downloadLocation(),
        documents + QLatin1Char('/') + ModelRepository::owner + QStringLiteral("__") + ModelRepository::name};
}

QString ModelFolders::variantFolder(const QString &location, WhisperModelSize size)
{
    return location + QLatin1Char('/') + modelFolderName(size);
}

QString ModelFolders::bookkeepingFolder(const QString &location, WhisperModelSize size)
{
    return location + QStringLiteral("/.cache/huggingface/download/") + modelFolderName(size);
}

void ModelFolders::prepareDownloadPaths(WhisperModelSize size)
{
    // With no Documents folder the list is empty and nothing is prepared.
    for (const QString &location : modelFolders()) {
        std::error_code error;
        std::filesystem::create_directories(nativePath(location), error);
        // A path that exists but is not a folder can come back without an error, so the folder
        // test catches it and `not_a_directory` gives the log a reason; that location is then
        // skipped.
        if (error || !std::filesystem::is_directory(nativePath(location))) {
            if (!error)
                error = std::make_error_code(std::errc::not_a_directory);
            Logger::log(QStringLiteral("[TranscriptionEngine] ⚠️ Failed preparing download paths: ")
                + describe(error, location));
            continue;
        }
        // Bookkeeping beside an existing variant folder belongs to it and is left alone.
        if (itemExists(variantFolder(location, size)))
            continue;
        const QString cache = bookkeepingFolder(location, size);
        if (!itemExists(cache))
            continue;
        if (ModelHubPaths::holdsResumableDownload(cache)) {
            Logger::log(QStringLiteral("[TranscriptionEngine] ⏯️ Keeping partial download to resume: ") + cache);
            continue;
        }
        // Bookkeeping with no variant folder and nothing to resume is stale; a failed removal is
        // only logged.
        if (const auto failure = removeAll(cache))
            Logger::log(QStringLiteral("[TranscriptionEngine] ⚠️ Failed preparing download paths: ") + *failure);
        else
            Logger::log(QStringLiteral("[TranscriptionEngine] 🧹 Removed stale cache folder: ") + cache);
    }
}

bool ModelFolders::isModelDownloaded(WhisperModelSize size)
{
    // True at the first location that has the variant, whether it is a folder, a file or a link.
    for (const QString &location : modelFolders()) {
        if (itemExists(variantFolder(location, size)))
            return true;
    }
    return false;
}

Status ModelFolders::removeVariant(const QString &location, WhisperModelSize size)
{
    const QString variant = variantFolder(location, size);
    std::error_code error;
    std::filesystem::remove_all(nativePath(variant), error);
    if (error) {
        Logger::log(
            QStringLiteral("[TranscriptionEngine] ⚠️ Failed to delete model folder: ") + describe(error, variant));
        // The system's message and error number are kept, so the caller can tell a permission
        // failure from a damaged file.
        return Status::failure(QString::fromLocal8Bit(error.message().c_str()), error.value());
    }
    Logger::log(QStringLiteral("[TranscriptionEngine] 🗑️ Deleted model folder at: ") + variant);
    return Status::success();
}

void ModelFolders::deleteModelFiles(WhisperModelSize size)
{
    // Each location and each of its two folders is handled on its own: a failed removal is logged
    // and the rest still runs.
    for (const QString &location : modelFolders()) {
        const QString variant = variantFolder(location, size);
        if (itemExists(variant)) {
            if (const auto failure = removeAll(variant))
                Logger::log(QStringLiteral("[TranscriptionEngine] ⚠️ Failed to delete model folder: ") + *failure);
            else
                Logger::log(QStringLiteral("[TranscriptionEngine] 🗑️ Deleted model folder at: ") + variant);
        }
        const QString cache = bookkeepingFolder(location, size);
        if (itemExists(cache)) {
            if (const auto failure = removeAll(cache))
                Logger::log(QStringLiteral("[TranscriptionEngine] ⚠️ Failed to delete model cache: ") + *failure);
            else
                Logger::log(QStringLiteral("[TranscriptionEngine] 🧹 Deleted model cache at: ") + cache);
        }
    }
}
