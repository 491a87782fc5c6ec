#pragma once

#include "ModelHub.h"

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
inline QString variantFolder(const ModelHubRequest &request)
{
    return request.location + QLatin1Char('/') + request.variantFolderName;
}
} // namespace ModelHubPaths
