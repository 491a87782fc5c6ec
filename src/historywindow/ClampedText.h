#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

// Plain text wrapped to a width and cut to a number of lines, as the history rows show it: lines
// break at word boundaries (anywhere inside a word longer than the line), a newline starts a line.
namespace ClampedText {

// The wrapping the rows lay their text out with.
QTextOption wrapOption();

// `text` as a text layout takes it: each newline becomes a line separator of the same length.
QString layoutText(QString text);

// How many lines `text` takes at `width` pixels in `font`, at most `maxLines` (at least 1). Only
// the start of a long text is laid out, so the cost does not grow with the text's length.
int lineCount(const QString &text, const QFont &font, int width, int maxLines);

// `text` cut to `maxLines` lines of `width` pixels in `font`; a cut text ends in an ellipsis.
QString cutToLines(const QString &text, const QFont &font, int width, int maxLines);

} // namespace ClampedText
