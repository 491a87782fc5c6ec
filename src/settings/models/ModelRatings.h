#pragma once

#include "services/model/WhisperModelSize.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

// The fixed catalogue data behind a model row's language panel: how fast and how accurate each
// model size is, and how well it transcribes each language.
namespace ModelRatings {

// One rating bar: a caption, the number of lit bars (1 to 5 in the catalogue) and their colour.
struct Rating
{
    QString label;
    int rating = 0;
    QColor color;
};

// One cell of the language grid: the language's flag and English name, a quality word ("Best",
// "Great", "Good", "Fair", "Poor", or "—" where the size cannot transcribe the language) and
// whether the size transcribes it at all.
struct LanguageQuality
{
    QString flag;
    QString name;
    QString quality;
    bool supported = true;
};

// The speed and accuracy of the six multilingual sizes, by case position; a size past them takes 4
// and 4.
int speedRating(WhisperModelSize size);
int accuracyRating(WhisperModelSize size);

// The two bars of a size: "Speed", then "Accuracy".
QList<Rating> modelRatings(WhisperModelSize size);

// The word after the bars: the speed scale for the label "Speed" (exactly), else the accuracy
// scale.
QString ratingLabel(const QString &label, int rating);

// The fourteen entries of a size, in the order of the languages.
QList<LanguageQuality> languageQualityTable(WhisperModelSize size);

// Lit bars of a quality word: Best 5, Great 4, Good 3, Fair 2, Poor 1, anything else 0.
int qualityLevel(const QString &quality);
// The colour of a level; level 0 is the text colour of `palette` at 0.15.
QColor qualityColor(int level, const QPalette &palette);

} // namespace ModelRatings
