#pragma once

#include <QString>
#include <QStringList>

// The words of `text`: trimmed, split at the space character alone, empty pieces dropped.
QStringList wordsOf(const QString &text);

// The words that the new live window adds to the previous window's transcript. Consecutive
// windows overlap: the last (up to) three words of the previous transcript are searched for in the
// new one from the right, ignoring case, canonical Unicode differences and punctuation at the
// ends of words; what follows the rightmost match is new. Without a match, a common leading
// run is dropped instead.
QString mergeLiveWindow(const QString &newText, const QString &previousText);
