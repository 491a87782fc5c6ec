/*
 * Keeps every fact about a language in one table row and answers each query by indexing the table
 * with the enumerator's integer value. The rows must therefore stand in the enum's declaration
 * order. allCases is built from the same rows, so display order is table order.
 */
#include "Language.h"

#include <QHash>

namespace {

struct LanguageInfo
{
    Language language;
    const char *rawValue;
    const char *code;
    const char *flag;
    const char *displayName;
    const char *samplePhrase;
};

// clang-format off
const LanguageInfo languageTable[] = {
    {Language::english,    "english",    "en", "🇬🇧", "English",    nullptr},
    {Language::french,     "french",     "fr", "🇫🇷", "Français",   "Transcription en français."},
    {Language::spanish,    "spanish",    "es", "🇪🇸", "Español",    "Transcripción en español."},
    {Language::german,     "german",     "de", "🇩🇪", "Deutsch",    "Transkription auf Deutsch."},
    {Language::arabic,     "arabic",     "ar", "🇸🇦", "العربية",     "النسخ باللغة العربية."},
    {Language::italian,    "italian",    "it", "🇮🇹", "Italiano",   "Trascrizione in italiano."},
    {Language::portuguese, "portuguese", "pt", "🇧🇷", "Português",  "Transcrição em português."},
    {Language::dutch,      "dutch",      "nl", "🇳🇱", "Nederlands", "Transcriptie in het Nederlands."},
    {Language::russian,    "russian",    "ru", "🇷🇺", "Русский",    "Транскрипция на русском языке."},
    {Language::chinese,    "chinese",    "zh", "🇨🇳", "中文",        "中文转录。"},
    {Language::japanese,   "japanese",   "ja", "🇯🇵", "日本語",      "日本語の文字起こし。"},
    {Language::korean,     "korean",     "ko", "🇰🇷", "한국어",      "한국어 전사."},
    {Language::turkish,    "turkish",    "tr", "🇹🇷", "Türkçe",     "Türkçe transkripsiyon."},
    {Language::hindi,      "hindi",      "hi", "🇮🇳", "हिन्दी",       "हिन्दी में प्रतिलेखन।"},
};
// clang-format on

const LanguageInfo &info(Language language)
{
    // The row index is the enumerator's value: french (1) reads the second row, whose code is
    // "fr". A row out of order would hand one language another's facts.
    return languageTable[static_cast<int>(language)];
}

} // namespace

template<> const QList<Language> &allCases<Language>()
{
    // Built once, on the first call, from the table's rows. A function-local static is initialised
    // only once, even when threads race to call this.
    static const QList<Language> cases = [] {
        QList<Language> list;
        for (const auto &entry : languageTable)
            list.append(entry.language);
        return list;
    }();
    return cases;
}

QString rawValue(Language language)
{
    return QString::fromUtf8(info(language).rawValue);
}

QString code(Language language)
{
    return QString::fromUtf8(info(language).code);
}

QString flag(Language language)
{
    return QString::fromUtf8(info(language).flag);
}

QString displayName(Language language)
{
    return QString::fromUtf8(info(language).displayName);
}

std::optional<QString> samplePhrase(Language language)
{
    // English's row has a null phrase, so it gets nothing. Each other language's phrase is decoded
    // from its UTF-8 literal.
    const char *phrase = info(language).samplePhrase;
    if (!phrase)
        return std::nullopt;
    return QString::fromUtf8(phrase);
}
