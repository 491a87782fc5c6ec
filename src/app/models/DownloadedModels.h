#pragma once

#include "services/model/WhisperModelSize.h"

#include <QSet>
#include <QString>

// The "downloadedModels" setting: the raw values of the sizes counted as downloaded, each once,
// in no particular order. A stored value that is not a list of texts reads as empty and is
// replaced at the next write.
namespace DownloadedModels {

QSet<QString> read();
// Reads the list, adds `rawValues` and writes it back.
void add(const QSet<QString> &rawValues);
// Reads the list, removes `rawValue` and writes it back (also when it was not there).
void remove(const QString &rawValue);

} // namespace DownloadedModels
