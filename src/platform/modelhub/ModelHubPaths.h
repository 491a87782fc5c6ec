#pragma once

#include "ModelHub.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The on-disk layout of a download: the bookkeeping folder of a variant holds the partial file
// and its metadata until the variant folder appears.
namespace ModelHubPaths {
inline QString bookkeepingFolder(const QString &location, const QString &variantFolderName)
{
    return location + QStringLiteral("/.cache/huggingface/download/") + variantFolderName;
}
inline QString partialFile(const ModelHubRequest &request)
{
    return bookkeepingFolder(request.location, request.variantFolderName) + QLatin1Char('/') + request.fileName
        + QStringLiteral(".incomplete");
}
inline QString metadataFile(const ModelHubRequest &request)
{
    return bookkeepingFolder(request.location, request.variantFolderName) + QLatin1Char('/') + request.fileName
        + QStringLiteral(".metadata");
}
// Whether a bookkeeping folder holds a download that a later one can resume: a partial file
// with data, beside the metadata that vouches for it.
inline bool holdsResumableDownload(const QString &bookkeepingFolder)
{
    const QDir folder(bookkeepingFolder);
    const QStringList partials = folder.entryList({QStringLiteral("*.incomplete")}, QDir::Files);
    for (const QString &partial : partials) {
        const QString metadata = partial.chopped(qsizetype(qstrlen(".incomplete"))) + QStringLiteral(".metadata");
        if (QFileInfo(folder.filePath(partial)).size() > 0 && QFileInfo::exists(folder.filePath(metadata)))
            return true;
    }
    return false;
}
inline QString variantFolder(const ModelHubRequest &request)
{
    return request.location + QLatin1Char('/') + request.variantFolderName;
}
} // namespace ModelHubPaths
