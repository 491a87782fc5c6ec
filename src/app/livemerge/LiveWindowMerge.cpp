/*
 * Finds the words a new live transcription window adds after the previous one. Both texts are
 * split into words, and normalised copies are compared to find where the previous text's tail
 * falls in the new text. The result is joined with single spaces from the original, unnormalised
 * new words.
 */
#include "LiveWindowMerge.h"

#include <algorithm>

namespace {

bool isPunctuation(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// Lower case (locale-independent), punctuation removed from both ends, in canonical form.
QString normalised(const QString &word)
{
    // Decomposed so the end trimming looks at single code points, then recomposed with NFC, so a
    // precomposed letter and its letter-plus-accent form compare equal.
    const QList<uint> codePoints = word.toLower().normalized(QString::NormalizationForm_D).toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isPunctuation(codePoints[begin]))
        ++begin;
    while (end > begin && isPunctuation(codePoints[end - 1]))
        --end;
    const QList<uint> kept = codePoints.mid(begin, end - begin);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size())
        .normalized(QString::NormalizationForm_C);
}

QStringList normalisedWords(const QStringList &words)
{
    QStringList result;
    result.reserve(words.size());
    for (const QString &word : words)
        result.append(normalised(word));
    return result;
}

QString joinedFrom(const QStringList &words, qsizetype start)
{
    return words.mid(start).join(QLatin1Char(' '));
}

} // namespace

QStringList wordsOf(const QString &text)
{
    return text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString mergeLiveWindow(const QString &newText, const QString &previousText)
{
    const QStringList newWords = wordsOf(newText);
    const QStringList previousWords = wordsOf(previousText);
    // With no previous words, every word of the new text is new.
    if (previousWords.isEmpty())
        return newWords.join(QLatin1Char(' '));

    const QStringList current = normalisedWords(newWords);
    const QStringList previous = normalisedWords(previousWords);
    // For example, previous "the quick brown fox" gives the anchor [quick, brown, fox]; a two-word
    // previous text uses both words.
    const qsizetype anchorLength = std::min<qsizetype>(3, previous.size());
    const QStringList anchor = previous.mid(previous.size() - anchorLength);

    // Scans from the right so the rightmost match wins; when the new text is shorter than the
    // anchor, start is negative and the loop never runs. For example, new "Quick brown fox, jumps"
    // normalises to [quick, brown, fox, jumps], matches at 0 and returns "jumps".
    for (qsizetype start = current.size() - anchorLength; start >= 0; --start) {
        if (std::equal(anchor.cbegin(), anchor.cend(), current.cbegin() + start))
            return joinedFrom(newWords, start + anchorLength);
    }

    // Fallback example: previous "hello there" and new "hello world again" share one leading word,
    // giving "world again"; with nothing in common the whole new text is returned.
    const qsizetype limit = std::min(current.size(), previous.size());
    qsizetype common = 0;
    while (common < limit && current[common] == previous[common])
        ++common;
    return joinedFrom(newWords, common);
}
