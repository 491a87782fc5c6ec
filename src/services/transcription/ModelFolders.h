#pragma once

#include "platform/core/Result.h"
#include "services/model/WhisperModelSize.h"

#include <QString>
#include <QStringList>

// The folders under the Documents folder that hold downloaded model variants: the download
// location ("huggingface/models/owner/name") and the alternative location ("owner__name"),
// each with one folder per variant and the download bookkeeping below ".cache/huggingface/
// download". The operations never fail: a file-system failure is logged and skipped.
namespace ModelFolders {

// The two locations in order, or none when there is no Documents folder.
QStringList modelFolders();
QString downloadLocation(); // empty when there is no Documents folder
QString variantFolder(const QString &location, WhisperModelSize size);
QString bookkeepingFolder(const QString &location, WhisperModelSize size);

// Creates both locations, and removes a variant's bookkeeping left without its variant folder
// unless it holds a partial download that the next download resumes.
void prepareDownloadPaths(WhisperModelSize size);
// Whether an item named like the variant folder exists in either location.
bool isModelDownloaded(WhisperModelSize size);
// Removes the variant folder and its bookkeeping from both locations.
void deleteModelFiles(WhisperModelSize size);
// Removes the variant folder of `size` in `location` (a link there, never what it leads to),
// keeping its bookkeeping; the system's reason and error number on failure.
Status removeVariant(const QString &location, WhisperModelSize size);

} // namespace ModelFolders
