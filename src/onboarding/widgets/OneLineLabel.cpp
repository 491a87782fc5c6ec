/*
 * Keeps a label on one plain-text line. The full text is stored separately, and every new text,
 * resize or font change re-elides it to the current width, showing a tooltip only when something
 * was cut.
 */
#include "OneLineLabel.h"

#include <QEvent>
#include <QFontMetrics>

OneLineLabel::OneLineLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The Ignored horizontal policy lets the layout give any width, whatever the size hint says.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void OneLineLabel::setFullText(const QString &text)
{
    if (m_fullText == text)
        return;
    m_fullText = text;
    fitText();
    // The size hint follows the full text, so the layout has to be told it changed.
    updateGeometry();
}

QSize OneLineLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right(),
        fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize OneLineLabel::minimumSizeHint() const
{
    // A zero minimum width lets the label shrink to nothing, while its height stays at one line.
    return {0, sizeHint().height()};
}

void OneLineLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitText();
}

void OneLineLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitText();
}

void OneLineLabel::fitText()
{
    // Line breaks in the text would make a second line.
    const QString line = QString(m_fullText).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
    setText(shown);
    // The tooltip carries the original text, line breaks included, and is cleared whenever
    // everything fits.
    setToolTip(shown == line ? QString() : m_fullText);
}
