/*
 * Holds the fixed tables behind the rating bars and the language grid, indexed by a size's
 * position in allCases<WhisperModelSize>(). The speed and accuracy tables cover six positions and
 * fall back to 4 beyond them. The language table has seven words per language, one per position.
 * ratingLabel, qualityLevel and qualityColor turn these numbers and words into the captions, bar
 * counts and colours the widgets draw, so a quality word must match one of the five spellings
 * exactly to light any bars.
 */
#include "ModelRatings.h"

#include "platform/look/Look.h"

#include <array>

namespace {

// Position 0 rates speed 5 and accuracy 1; position 5 rates speed 4 and accuracy 5.
constexpr std::array<int, 6> speedRatings {5, 4, 3, 2, 1, 4};
constexpr std::array<int, 6> accuracyRatings {1, 2, 3, 4, 5, 5};
// Used for any position the six-entry tables do not cover, including −1 for a size missing from
// allCases.
constexpr int ratingPastTable = 4;

// The strings are UTF-8 literals, converted to QString each time languageQualityTable is asked.
struct LanguageRow
{
    const char *flag;
    const char *name;
    // One word per size, in case order.
    std::array<const char *, 7> quality;
};

// clang-format off
const LanguageRow languageRows[] = {
    {"🇬🇧", "English",    {"Good", "Good", "Great", "Great", "Best",  "Best",  "Best"}},
    {"🇫🇷", "French",     {"Fair", "Fair", "Good",  "Great", "Best",  "Best",  "—"}},
    {"🇪🇸", "Spanish",    {"Fair", "Fair", "Good",  "Great", "Best",  "Great", "—"}},
    {"🇩🇪", "German",     {"Fair", "Fair", "Good",  "Great", "Best",  "Great", "—"}},
    {"🇸🇦", "Arabic",     {"Poor", "Fair", "Good",  "Good",  "Great", "Great", "—"}},
    {"🇮🇹", "Italian",    {"Fair", "Fair", "Good",  "Great", "Best",  "Great", "—"}},
    {"🇧🇷", "Portuguese", {"Fair", "Fair", "Good",  "Great", "Best",  "Great", "—"}},
    {"🇳🇱", "Dutch",      {"Fair", "Fair", "Good",  "Great", "Best",  "Great", "—"}},
    {"🇷🇺", "Russian",    {"Fair", "Fair", "Good",  "Great", "Best",  "Great", "—"}},
    {"🇨🇳", "Chinese",    {"Poor", "Fair", "Good",  "Good",  "Great", "Great", "—"}},
    {"🇯🇵", "Japanese",   {"Poor", "Fair", "Good",  "Good",  "Great", "Great", "—"}},
    {"🇰🇷", "Korean",     {"Poor", "Fair", "Fair",  "Good",  "Great", "Good",  "—"}},
    {"🇹🇷", "Turkish",    {"Poor", "Fair", "Fair",  "Good",  "Great", "Good",  "—"}},
    {"🇮🇳", "Hindi",      {"Poor", "Fair", "Fair",  "Good",  "Great", "Good",  "—"}},
};
// clang-format on

const QString unsupported = QStringLiteral("—");

// The size's index in allCases order; indexOf yields −1 for a size not listed there.
int position(WhisperModelSize size)
{
    return static_cast<int>(allCases<WhisperModelSize>().indexOf(size));
}

} // namespace

int ModelRatings::speedRating(WhisperModelSize size)
{
    const int index = position(size);
    // For example, position 2 gives 3, while position 6 or −1 gives ratingPastTable, 4.
    return index >= 0 && index < int(speedRatings.size()) ? speedRatings[size_t(index)] : ratingPastTable;
}

int ModelRatings::accuracyRating(WhisperModelSize size)
{
    const int index = position(size);
    return index >= 0 && index < int(accuracyRatings.size()) ? accuracyRatings[size_t(index)] : ratingPastTable;
}

QList<ModelRatings::Rating> ModelRatings::modelRatings(WhisperModelSize size)
{
    return {
        {QStringLiteral("Speed"), speedRating(size), QColor::fromRgbF(0.95f, 0.55f, 0.10f)},
        {QStringLiteral("Accuracy"), accuracyRating(size), QColor::fromRgbF(0.28f, 0.55f, 0.95f)},
    };
}

QString ModelRatings::ratingLabel(const QString &label, int rating)
{
    // Only the exact caption "Speed" selects the speed words; any other caption, "speed" included,
    // gets the accuracy words.
    if (label == QLatin1String("Speed")) {
        switch (rating) {
        case 2:
            return QStringLiteral("Slow");
        case 3:
            return QStringLiteral("Medium");
        case 4:
            return QStringLiteral("Fast");
        case 5:
            return QStringLiteral("Fastest");
        default:
            // The default covers 1 and every value outside 2–5, so 0 or 9 also read "Slowest".
            return QStringLiteral("Slowest");
        }
    }
    switch (rating) {
    case 2:
        return QStringLiteral("Fair");
    case 3:
        return QStringLiteral("Good");
    case 4:
        return QStringLiteral("Great");
    case 5:
        return QStringLiteral("Best");
    default:
        // As with speed, 1 and any value outside 2–5 read "Basic".
        return QStringLiteral("Basic");
    }
}

QList<ModelRatings::LanguageQuality> ModelRatings::languageQualityTable(WhisperModelSize size)
{
    // A size missing from allCases (position −1) is read from the first column.
    const int index = std::max(0, position(size));
    QList<LanguageQuality> entries;
    for (const LanguageRow &row : languageRows) {
        const QString quality = QString::fromUtf8(row.quality[size_t(index)]);
        // supported is false only when the word is exactly the dash.
        entries.append({QString::fromUtf8(row.flag), QString::fromUtf8(row.name), quality, quality != unsupported});
    }
    return entries;
}

int ModelRatings::qualityLevel(const QString &quality)
{
    if (quality == QLatin1String("Best"))
        return 5;
    if (quality == QLatin1String("Great"))
        return 4;
    if (quality == QLatin1String("Good"))
        return 3;
    if (quality == QLatin1String("Fair"))
        return 2;
    if (quality == QLatin1String("Poor"))
        return 1;
    // The dash and any unlisted or misspelt word give 0, which lights no bars.
    return 0;
}

QColor ModelRatings::qualityColor(int level, const QPalette &palette)
{
    switch (level) {
    case 5:
        return QColor::fromRgbF(0.15f, 0.78f, 0.35f);
    case 4:
        return QColor::fromRgbF(0.30f, 0.72f, 0.30f);
    case 3:
        return QColor::fromRgbF(0.90f, 0.70f, 0.10f);
    case 2:
        // The desktop's standard orange and red.
        return Look::warningOrange();
    case 1:
        return Look::alertRed();
    // Level 0 and any other unlisted number use the palette's text colour at 15% alpha, so the
    // faint colour follows light and dark palettes.
    default: {
        QColor faint = palette.color(QPalette::WindowText);
        faint.setAlphaF(0.15f);
        return faint;
    }
    }
}
