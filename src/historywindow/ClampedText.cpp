#include "ClampedText.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <array>
#include <optional>

namespace {

// No printable character is narrower than two pixels: a text's start of one character per two
// pixels of every line fills the lines, unless it holds marks without width.
constexpr int narrowestCharacter = 2;

// How much of a text's start fills `lines` lines of `width` pixels: at the font's average
// character width (with room to spare), then at the narrowest character.
std::array<qsizetype, 2> startLengths(const QFont &font, int width, int lines)
{
    const int average = std::max(narrowestCharacter, QFontMetrics(font).averageCharWidth());
    return {qsizetype(lines) * width * 3 / (average * 2) + 1, qsizetype(lines) * width / narrowestCharacter + 1};
}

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
    // The last shown line ends where the text breaks the line; what follows a newline is on the
    // lines that are cut, never joined onto this one.
    QString rest = start.mid(lastLineStart);
    if (const qsizetype lineBreak = rest.indexOf(QLatin1Char('\n')); lineBreak >= 0)
        rest.truncate(lineBreak);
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
    // A start of the text that fills more than the lines shown says enough; laying out the whole
    // of a long text costs time in proportion to its length.
    for (const qsizetype length : startLengths(font, width, maxLines)) {
        if (text.size() > length && countLines(text.left(length), font, width, maxLines + 1) > maxLines)
            return maxLines;
    }
    return countLines(text, font, width, maxLines);
}

QString ClampedText::cutToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0)
        return text;
    // Laying out one line more than shown tells whether the text goes on.
    const qsizetype enough = startLengths(font, width, maxLines + 1).back();
    if (text.size() > enough) {
        if (auto cut = cutAfterLines(text.left(enough), text, font, width, maxLines))
            return *cut;
    }
    return cutAfterLines(text, text, font, width, maxLines).value_or(text);
}
