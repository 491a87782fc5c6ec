#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The live preview's stable and new texts cut to what the overlay can show: trimmed, and at
// most 80 user-perceived characters when joined with one space, cut at a word boundary.
// Returns (stable tail, new tail).
std::pair<QString, QString> liveDisplayTexts(const QString &stableText, const QString &newText);

// The number of user-perceived characters (extended grapheme clusters) of `text`.
int graphemeCount(const QString &text);
// The last `count` user-perceived characters of `text` (all of it when it has fewer).
QString lastGraphemes(const QString &text, int count);

// The words of `text`: the pieces between space characters, without empty ones. Tabs and line
// breaks stay inside a word.
QStringList spaceSeparatedWords(const QString &text);
