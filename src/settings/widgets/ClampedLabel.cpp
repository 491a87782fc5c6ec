/*
 * Wraps and cuts the text through the ClampedText helpers and reports a height for each width, so
 * the layout gives the label room for exactly the lines it shows. It then paints the cut text line
 * by line. Both a text change and a font change call updateGeometry, so the layout asks for the
 * height again.
 */
#include "ClampedLabel.h"

#include "historywindow/ClampedText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

ClampedLabel::ClampedLabel(int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Marking the policy as height-for-width lets a layout call heightForWidth once it has chosen
    // the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedLabel::setText(const QString &text)
{
    // Setting the same text again returns early, so no relayout or repaint follows.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QString ClampedLabel::shownText() const
{
    return ClampedText::cutToLines(m_text, font(), contentsRect().width(), m_maxLines);
}

int ClampedLabel::shownLineCount() const
{
    return lineCountAt(contentsRect().width());
}

int ClampedLabel::lineCountAt(int width) const
{
    return ClampedText::lineCount(m_text, font(), width, m_maxLines);
}

int ClampedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The height is the line count times the line spacing, plus the margins. For example, 2 lines
    // at a spacing of 16 with margins of 4 above and below give 40.
    return lineCountAt(width - margins.left() - margins.right()) * QFontMetrics(font()).lineSpacing() + margins.top()
        + margins.bottom();
}

QSize ClampedLabel::sizeHint() const
{
    // As wide as the text on one line; the layout narrows it and asks for the height there.
    const int width
        = QFontMetrics(font()).horizontalAdvance(m_text) + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 4, metrics.lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    QTextLayout layout(ClampedText::layoutText(shownText()), font());
    layout.setTextOption(ClampedText::wrapOption());
    layout.beginLayout();
    qreal y = 0;
    // Each line is placed one full line spacing below the last, which matches the height that
    // heightForWidth reserved.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        y += QFontMetrics(font()).lineSpacing();
    }
    layout.endLayout();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, area.topLeft());
}

void ClampedLabel::changeEvent(QEvent *event)
{
    // A new font changes the line metrics, so the reserved height must be asked for again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
