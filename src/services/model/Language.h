#pragma once

#include "Enumeration.h"

#include <QHashFunctions>

// The languages of transcription.
enum class Language {
    english,
    french,
    spanish,
    german,
    arabic,
    italian,
    portuguese,
    dutch,
    russian,
    chinese,
    japanese,
    korean,
    turkish,
    hindi
};

template<> const QList<Language> &allCases<Language>();
QString rawValue(Language language);
// The two-letter code given to the speech engine.
QString code(Language language);
QString flag(Language language);
// The language's own name for itself.
QString displayName(Language language);
// A short sentence in the language; nothing for English.
std::optional<QString> samplePhrase(Language language);

inline size_t qHash(Language language, size_t seed = 0)
{
    return qHash(rawValue(language), seed);
}
