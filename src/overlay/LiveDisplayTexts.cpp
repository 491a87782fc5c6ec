/*
 * Cuts the live preview texts to an 80-character budget counted in grapheme clusters, so combined
 * characters and emoji count once. liveDisplayTexts joins the trimmed texts with one space; over
 * budget, it keeps the new text whole when it fits and trims the stable text from the front,
 * otherwise it drops the stable text and keeps the new text's tail, each cut then moved past the
 * first space.
 */
#include "LiveDisplayTexts.h"

#include <QTextBoundaryFinder>

namespace {

constexpr int maximumCharacters = 80;

// The positions (in code units) where user-perceived characters begin, and the text's end.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    // toNextBoundary returns -1 past the end, so the list holds every cluster start plus the end
    // position.
    for (qsizetype position = finder.position(); position != -1; position = finder.toNextBoundary())
        boundaries.append(position);
    // Guarantees at least one entry, so graphemeCount is never negative.
    if (boundaries.isEmpty())
        boundaries.append(0);
    return boundaries;
}

// Drops everything up to and including the first space, when there is one.
QString afterFirstSpace(const QString &tail)
{
    const qsizetype space = tail.indexOf(QLatin1Char(' '));
    // A tail without a space is kept whole, even when it starts mid-word.
    return space < 0 ? tail : tail.mid(space + 1);
}

} // namespace

int graphemeCount(const QString &text)
{
    return static_cast<int>(graphemeBoundaries(text).size()) - 1;
}

QString lastGraphemes(const QString &text, int count)
{
    if (count <= 0)
        return {};
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    const qsizetype characters = boundaries.size() - 1;
    if (count >= characters)
        return text;
    // The last count clusters start at boundaries[characters − count]: with 5 clusters and count
    // 2, the cut is at boundary 3.
    return text.mid(boundaries.at(characters - count));
}

std::pair<QString, QString> liveDisplayTexts(const QString &stableText, const QString &newText)
{
    const QString stable = stableText.trimmed();
    const QString fresh = newText.trimmed();
    const int stableCount = graphemeCount(stable);
    const int freshCount = graphemeCount(fresh);
    // The joining space counts only when both parts are non-empty.
    const int joinedCount = stableCount + freshCount + (stableCount > 0 && freshCount > 0 ? 1 : 0);
    if (joinedCount <= maximumCharacters)
        return {stable, fresh};
    if (freshCount >= maximumCharacters)
        return {QString(), afterFirstSpace(lastGraphemes(fresh, maximumCharacters))};
    // The stable text gets what the new text and the space leave: with 70 new clusters, the last 9
    // stable clusters are kept before the cut to a word start.
    return {afterFirstSpace(lastGraphemes(stable, maximumCharacters - 1 - freshCount)), fresh};
}

QStringList spaceSeparatedWords(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
