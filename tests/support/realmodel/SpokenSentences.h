#pragma once

#include <QString>
#include <QStringList>

// Varied English sentences, each spoken by espeak-ng into a 16 kHz mono WAV file.
class SpokenSentences
{
public:
    static QStringList texts();

    // Speaks every sentence into `folder` and returns the files in the order of texts(); empty,
    // with a reason in `error`, when espeak-ng or sox fails.
    static QStringList speakAll(const QString &folder, QString *error);
};
