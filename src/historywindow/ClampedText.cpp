#include "ClampedText.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <optional>

namespace {

// Characters laid out per line of width before a text counts as long: no printable character
// is narrower than two pixels, so this many fill more than `maxLines` lines unless the text
// holds zero-width marks, which `lineCount` checks by laying out the whole text.
constexpr int charactersPerPixel = 2;

int countLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(ClampedText::layoutText(text), font);
    layout.setTextOption(ClampedText::wrapOption());
    layout.setCacheEnabled(false);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

// Lays out `start`, the beginning of `text`; when it takes more than `maxLines` lines, `text` cut
// after the last of them with an ellipsis, else nothing.
std::optional<QString> cutAfterLines(
    const QString &start, const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(ClampedText::layoutText(start), font);
    layout.setTextOption(ClampedText::wrapOption());
    layout.setCacheEnabled(false);
    layout.beginLayout();
    int lines = 0;
    int lastLineStart = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines == maxLines) {
            cut = true;
            break;
        }
        lastLineStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (!cut)
        return std::nullopt;
    QString rest = start.mid(lastLineStart);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The ellipsis marks the cut even when the last shown line itself fits.
    const QString last = QFontMetrics(font).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
    return text.left(lastLineStart) + last;
}

} // namespace

QTextOption ClampedText::wrapOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QString ClampedText::layoutText(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

int ClampedText::lineCount(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 1)
        return 1;
    const qsizetype enough = qsizetype(maxLines + 1) * width / charactersPerPixel + 1;
    if (text.size() > enough) {
        // The start of the text either fills every line, and so does the whole text, or it
        // holds marks without width and the whole text has to say.
        const int prefixLines = countLines(text.left(enough), font, width, maxLines + 1);
        if (prefixLines > maxLines)
            return maxLines;
    }
    return countLines(text, font, width, maxLines);
}

QString ClampedText::cutToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0)
        return text;
    // Laying out one line more than shown tells whether the text goes on.
    const qsizetype enough = qsizetype(maxLines + 1) * width / charactersPerPixel + 1;
    if (text.size() > enough) {
        if (auto cut = cutAfterLines(text.left(enough), text, font, width, maxLines))
            return *cut;
    }
    return cutAfterLines(text, text, font, width, maxLines).value_or(text);
}
