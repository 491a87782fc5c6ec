#pragma once

#include "RandomWhisperModel.h"

#include "services/transcription/ModelFolders.h"
#include "services/transcription/ModelRepository.h"

#include <QDir>
#include <QString>

// Puts a micro model of the tiny size, which hears `phrase` in every recording, where a download
// would have put it; false, with the reason in `error`, when it could not be written.
inline bool installTinyTestModel(const QString &phrase, QString *error)
{
    const QString folder = ModelFolders::variantFolder(ModelFolders::downloadLocation(), WhisperModelSize::tiny);
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    RandomWhisperModel::Options model;
    model.phrase = phrase.split(QLatin1Char(' '));
    return RandomWhisperModel::write(
        folder + QLatin1Char('/') + ModelRepository::fileName(WhisperModelSize::tiny), model, error);
}
