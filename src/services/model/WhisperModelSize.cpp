/*
 * Describes each selectable model size through one table row holding its stored raw value, its
 * display name, its folder name and whether it handles English only. Every accessor goes through
 * info(), which indexes the table by the enum's integer value, so the rows must stay in the enum's
 * declaration order and cover every enumerator.
 */
#include "WhisperModelSize.h"

namespace {

struct SizeInfo
{
    WhisperModelSize size;
    const char *rawValue;
    const char *displayName;
    const char *folderName;
    bool englishOnly;
};

// clang-format off
const SizeInfo sizeTable[] = {
    {WhisperModelSize::tiny,          "tiny",            "Nano",     "openai_whisper-tiny",            false},
    {WhisperModelSize::base,          "base",            "Lite",     "openai_whisper-base",            false},
    {WhisperModelSize::small,         "small",           "Standard", "openai_whisper-small",           false},
    {WhisperModelSize::medium,        "medium",          "Pro",      "openai_whisper-medium",          false},
    {WhisperModelSize::largeV3,       "large-v3",        "Ultra",    "openai_whisper-large-v3",        false},
    {WhisperModelSize::largeTurbo,    "large-v3-turbo",  "Turbo",    "openai_whisper-large-v3_turbo",  false},
    {WhisperModelSize::distilLargeV3, "distil-large-v3", "Express",  "distil-whisper_distil-large-v3", true},
};
// clang-format on

const SizeInfo &info(WhisperModelSize size)
{
    // A direct index: largeTurbo, the sixth enumerator with value 5, reads the row at index 5, the
    // one whose raw value is large-v3-turbo.
    return sizeTable[static_cast<int>(size)];
}

} // namespace

template<> const QList<WhisperModelSize> &allCases<WhisperModelSize>()
{
    // Built once on first use, in table order, so callers see the sizes from tiny to
    // distilLargeV3.
    static const QList<WhisperModelSize> cases = [] {
        QList<WhisperModelSize> list;
        for (const auto &entry : sizeTable)
            list.append(entry.size);
        return list;
    }();
    return cases;
}

QString rawValue(WhisperModelSize size)
{
    return QString::fromLatin1(info(size).rawValue);
}

QString modelDisplayName(WhisperModelSize size)
{
    return QString::fromLatin1(info(size).displayName);
}

QString modelFolderName(WhisperModelSize size)
{
    return QString::fromLatin1(info(size).folderName);
}

bool isEnglishOnly(WhisperModelSize size)
{
    return info(size).englishOnly;
}
