/*
 * Builds a fixed set of English test sentences and turns each one into a WAV file through
 * TestAudio::speak, so tests can feed real speech to a recognizer and compare its transcript with
 * the known text. The returned file list lines up index for index with texts().
 */
#include "SpokenSentences.h"

#include "TestAudio.h"

#include <QDir>

QStringList SpokenSentences::texts()
{
    // Short and long, questions and statements, common and rarer words; no numbers, whose
    // spelling (digits or words) is a matter of style.
    return {
        QStringLiteral("The quick brown fox jumps over the lazy dog."),
        QStringLiteral("Please send the quarterly report to the finance team before Friday."),
        QStringLiteral("Could you tell me how to get to the nearest train station?"),
        QStringLiteral("It is raining today, so take an umbrella when you leave the house."),
        QStringLiteral("My grandmother planted tomatoes and carrots in her garden last spring."),
        QStringLiteral("The meeting has been moved to the afternoon because the manager is traveling."),
        QStringLiteral("We walked along the beach and watched the sun set over the ocean."),
        QStringLiteral("Technology keeps changing the way people work and talk to each other."),
    };
}

QStringList SpokenSentences::speakAll(const QString &folder, QString *error)
{
    QStringList files;
    const QStringList sentences = texts();
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        // Names are one-based: the first sentence becomes sentence-1.wav and the eighth becomes
        // sentence-8.wav.
        const QString path = QDir(folder).filePath(QStringLiteral("sentence-%1.wav").arg(i + 1));
        // Stops at the first failure and returns an empty list. Files already written stay in the
        // folder, and `error` is filled by TestAudio::speak.
        if (!TestAudio::speak(sentences.at(i), path, error))
            return {};
        files << path;
    }
    return files;
}
