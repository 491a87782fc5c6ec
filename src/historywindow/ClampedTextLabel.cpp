/*
 * A QLabel that keeps the full text and shows a cut copy. heightForWidth counts the wrapped lines,
 * up to m_maxLines, to size the row, and resizeEvent recomputes the cut text for the new contents
 * width. Both wrap at word boundaries (anywhere inside an overlong word) and break at every
 * newline, so the row height and the cut text agree.
 */
#include "ClampedTextLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

namespace {

// The text as QTextLayout breaks it: a newline becomes a line separator (same length).
QString layoutText(QString text)
{
    // The separator has the same length as '\n', so positions in the layout are positions in the
    // text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

QTextOption wrapOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

ClampedTextLabel::ClampedTextLabel(QString text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_fullText(std::move(text))
    , m_maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(m_fullText);
}

QString ClampedTextLabel::cutToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0)
        return text;
    QTextLayout layout(layoutText(text), font);
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    int lines = 0;
    int lastLineStart = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // One line past maxLines is created only to learn that the text goes on; it is never
        // counted.
        if (lines == maxLines) {
            cut = true;
            break;
        }
        lastLineStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (!cut)
        return text;
    QString rest = text.mid(lastLineStart);
    // Newlines become spaces so the elided last line stays one line: with maxLines 2, "a\nb\nc"
    // keeps "a" and turns the rest "b\nc" into "b c…".
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The ellipsis marks the cut even when the last shown line itself fits.
    const QString last = QFontMetrics(font).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
    return text.left(lastLineStart) + last;
}

int ClampedTextLabel::linesFor(int width) const
{
    QTextLayout layout(layoutText(m_fullText), font());
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    int lines = 0;
    // Stops at m_maxLines, so a long text lays out no more lines than are shown; the result is at
    // least 1, so an empty text still takes one row.
    for (QTextLine line = layout.createLine(); line.isValid() && lines < m_maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

int ClampedTextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // With 3 lines, a line spacing of 17 and top and bottom margins of 2 each, the height is 3 ×
    // 17 + 4 = 55.
    return linesFor(width - margins.left() - margins.right()) * fontMetrics().lineSpacing() + margins.top()
        + margins.bottom();
}

QSize ClampedTextLabel::sizeHint() const
{
    // The width comes from QLabel's hint, which is based on the text currently set.
    const int width = QLabel::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize ClampedTextLabel::minimumSizeHint() const
{
    // A zero width lets layouts shrink the label; one line's height is the least it keeps.
    return {0, fontMetrics().lineSpacing()};
}

void ClampedTextLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const int width = contentsRect().width();
    // Runs after the base class so contentsRect has the new width; only the shown text changes,
    // and m_fullText keeps the whole.
    setText(cutToLines(m_fullText, font(), width, m_maxLines));
}
