#pragma once

#include <QString>
#include <QStringList>

// Word errors of transcripts against what was said: the word-level edit distance
// (substitutions, insertions and deletions) after lower-casing and removing punctuation,
// summed over the sentences added.
class WordErrorRate
{
public:
    // Lower case, hyphens as blanks, every other character that is neither a letter nor a digit
    // removed, split at blanks.
    static QStringList words(const QString &text);
    static int errors(const QString &reference, const QString &hypothesis);

    // Adds one sentence and returns its errors.
    int add(const QString &reference, const QString &hypothesis);
    int errors() const { return m_errors; }
    int words() const { return m_words; }
    // Errors per reference word.
    double rate() const { return m_words > 0 ? double(m_errors) / m_words : 0.0; }

private:
    int m_errors = 0;
    int m_words = 0;
};
