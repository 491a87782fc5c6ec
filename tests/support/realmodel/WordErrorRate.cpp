/*
 * Scores a transcript against its reference as the word-level edit distance between normalized
 * word lists. add() sums the errors and reference word counts over sentences so that rate() can
 * divide them.
 */
#include "WordErrorRate.h"

#include <algorithm>
#include <vector>

QStringList WordErrorRate::words(const QString &text)
{
    QString kept;
    // For example, "Don't stop-now!" becomes "dont stop now": the apostrophe and "!" are dropped
    // and the hyphen becomes a blank.
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            kept.append(c);
        else if (c.isSpace() || c == QLatin1Char('-'))
            kept.append(QLatin1Char(' '));
    }
    return kept.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

int WordErrorRate::errors(const QString &reference, const QString &hypothesis)
{
    const QStringList said = words(reference), heard = words(hypothesis);
    // Keeps only two rows of the edit-distance table: the row for the previous reference word and
    // the row being filled.
    std::vector<int> previous(heard.size() + 1), current(heard.size() + 1);
    for (qsizetype j = 0; j <= heard.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= said.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            const int substitution = previous[j - 1] + (said.at(i - 1) == heard.at(j - 1) ? 0 : 1);
            // For the reference "a b" against "a c", the result is 1 substitution.
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        std::swap(previous, current);
    }
    // After the final swap the finished row is in `previous`. With an empty reference this is
    // heard.size(), all insertions.
    return previous[heard.size()];
}

int WordErrorRate::add(const QString &reference, const QString &hypothesis)
{
    const int sentenceErrors = errors(reference, hypothesis);
    m_errors += sentenceErrors;
    // Only reference words are counted, so many insertions can push rate() above 1.
    m_words += int(words(reference).size());
    return sentenceErrors;
}
