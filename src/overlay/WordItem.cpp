/*
 * Draws one word as a fixed-size widget that lets mouse events through, either as plain text or on
 * a filled rounded rectangle with a thin outline and padding around the text. setWord stores the
 * word and its look, asks the layout for a new size only when the size can change, and schedules a
 * repaint. sizeHint measures with the same font that paintEvent draws with, and adds the same
 * padding, so the two must change together.
 */
#include "WordItem.h"

#include "OverlayFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 5;
constexpr qreal verticalPadding = 2;
constexpr qreal highlightRadius = 8;
constexpr qreal highlightLineWidth = 0.5;

QFont wordFont()
{
    return overlayFont(13);
}

} // namespace

WordItem::WordItem(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WordItem::setWord(const QString &word, const Look &look)
{
    if (word == m_word && look == m_look)
        return;
    // Colours alone never change the size, so only a new text or a changed highlighted flag
    // triggers updateGeometry.
    const bool resized = word != m_word || look.highlighted != m_look.highlighted;
    m_word = word;
    m_look = look;
    if (resized)
        updateGeometry();
    update();
}

QSize WordItem::sizeHint() const
{
    const QFontMetricsF metrics(wordFont());
    qreal width = metrics.horizontalAdvance(m_word);
    qreal height = metrics.height();
    if (m_look.highlighted) {
        width += 2 * horizontalPadding;
        height += 2 * verticalPadding;
    }
    // Rounded up so that a fractional width such as 42.3 gives 43 and the last glyph is not
    // clipped.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QSize WordItem::minimumSizeHint() const
{
    // Same as sizeHint, so a layout never squeezes the word below its full width.
    return sizeHint();
}

void WordItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRectF textRect = rect();
    if (m_look.highlighted) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), highlightRadius, highlightRadius);
        painter.fillPath(shape, m_look.highlightFill);
        // The outline lies just inside the edge.
        const qreal inset = highlightLineWidth / 2;
        QPainterPath outline;
        outline.addRoundedRect(
            QRectF(rect()).adjusted(inset, inset, -inset, -inset), highlightRadius - inset, highlightRadius - inset);
        painter.strokePath(outline, QPen(m_look.highlightStroke, highlightLineWidth));
        // The same padding that sizeHint added, so the text sits inside the highlight.
        textRect.adjust(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    }
    painter.setFont(wordFont());
    painter.setPen(m_look.textColor);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_word);
}
