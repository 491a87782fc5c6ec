/*
 * Paints one rating line in three columns: the caption in a 54-pixel column, five bars after a
 * 7-pixel gap, then the rating's word after another gap. sizeHint adds up the same constants plus
 * the word's width. minimumSizeHint returns the same value, and with the fixed size policy the
 * widget stays at exactly that size. The word comes from ModelRatings::ratingLabel, keyed on the
 * caption.
 */
#include "ModelRatingBar.h"

#include "platform/look/Look.h"
#include "settings/widgets/SettingsColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int labelWidth = 54;
constexpr int spacing = 7;
constexpr int barCount = 5;
constexpr int barWidth = 16;
constexpr int barHeight = 6;
constexpr int barSpacing = 3;
// 5 × 16 + 4 × 3 = 92 pixels.
constexpr int barsWidth = barCount * barWidth + (barCount - 1) * barSpacing;

QFont labelFont(const QFont &font)
{
    return Look::font(font, Look::TextSize::footnote, QFont::Medium);
}

QFont wordFont(const QFont &font)
{
    return Look::font(font, 9, QFont::DemiBold);
}

} // namespace

ModelRatingBar::ModelRatingBar(QString label, int rating, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_rating(rating)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ModelRatingBar::ModelRatingBar(const ModelRatings::Rating &rating, QWidget *parent)
    : ModelRatingBar(rating.label, rating.rating, rating.color, parent)
{ }

QString ModelRatingBar::word() const
{
    return ModelRatings::ratingLabel(m_label, m_rating);
}

int ModelRatingBar::litBars() const
{
    // The result is limited to 0–5, e.g. a rating of 7 reports 5 and −1 reports 0.
    return std::clamp(m_rating, 0, barCount);
}

QSize ModelRatingBar::sizeHint() const
{
    const QFontMetrics labelMetrics(labelFont(font()));
    const QFontMetrics wordMetrics(wordFont(font()));
    // The line is as tall as the tallest of the caption, the word and the 6-pixel bar.
    const int height = std::max({labelMetrics.height(), wordMetrics.height(), barHeight});
    // With these constants: 54 + 7 + 92 + 7 = 160 pixels, plus the word's advance.
    return QSize(labelWidth + spacing + barsWidth + spacing + wordMetrics.horizontalAdvance(word()), height);
}

void ModelRatingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;

    painter.setFont(labelFont(font()));
    painter.setPen(SettingsColors::secondary(palette()));
    painter.drawText(QRectF(0, 0, labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);

    const QColor unlit = SettingsColors::primary(palette(), 0.08);
    for (int index = 0; index < barCount; ++index) {
        const QRectF bar(
            labelWidth + spacing + index * (barWidth + barSpacing), middle - barHeight / 2.0, barWidth, barHeight);
        QPainterPath path;
        path.addRoundedRect(bar, 2, 2);
        // Comparing the index with the raw rating lights the same bars litBars counts: above 5
        // lights all five, and 0 or less lights none.
        painter.fillPath(path, index < m_rating ? m_color : unlit);
    }

    painter.setFont(wordFont(font()));
    painter.setPen(m_color);
    const qreal wordLeft = labelWidth + spacing + barsWidth + spacing;
    // The word's box starts at x = 160 and takes the remaining width, matching the column sizeHint
    // reserved.
    painter.drawText(QRectF(wordLeft, 0, width() - wordLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, word());
}
