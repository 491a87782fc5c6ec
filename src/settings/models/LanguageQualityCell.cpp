/*
 * Draws one language cell: a rounded tinted background, the flag text centred, and under it five
 * small bars, of which qualityLevel are lit. The quality word is turned into a level and a colour
 * through ModelRatings. backgroundColor uses a 7% tint of that colour only when the language is
 * supported, and a neutral 3% wash otherwise. sizeHint and paintEvent share the same constants and
 * flag font, so the stack measured for layout is the one that gets painted.
 */
#include "LanguageQualityCell.h"

#include "platform/look/Look.h"
#include "settings/widgets/SettingsColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int barCount = 5;
constexpr int barWidth = 5;
constexpr int barHeight = 4;
constexpr int barSpacing = 2;
// Five bars of 5 plus four gaps of 2: 25 + 8 = 33 pixels.
constexpr int barsWidth = barCount * barWidth + (barCount - 1) * barSpacing;
constexpr int stackSpacing = 4;
constexpr int verticalPadding = 6;

// The flag is drawn at size 14 in a font derived from the widget's own. sizeHint and paintEvent
// both go through this helper so that measuring and drawing agree.
QFont flagFont(const QFont &font)
{
    return Look::font(font, 14);
}

} // namespace

LanguageQualityCell::LanguageQualityCell(QString flag, QString name, QString quality, bool supported, QWidget *parent)
    : QWidget(parent)
    , m_flag(std::move(flag))
    , m_name(std::move(name))
    , m_quality(std::move(quality))
    , m_supported(supported)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // For example "French: Fair", or "French: —" where the size cannot transcribe the language.
    setToolTip(m_name + QStringLiteral(": ") + m_quality);
}

LanguageQualityCell::LanguageQualityCell(const ModelRatings::LanguageQuality &entry, QWidget *parent)
    : LanguageQualityCell(entry.flag, entry.name, entry.quality, entry.supported, parent)
{ }

int LanguageQualityCell::qualityLevel() const
{
    return ModelRatings::qualityLevel(m_quality);
}

QColor LanguageQualityCell::qualityColor() const
{
    return ModelRatings::qualityColor(qualityLevel(), palette());
}

QColor LanguageQualityCell::backgroundColor() const
{
    // Unsupported cells ignore the quality colour. Their word "—" maps to level 0 anyway, so they
    // show no lit bars.
    return m_supported ? SettingsColors::withOpacity(qualityColor(), 0.07) : SettingsColors::primary(palette(), 0.03);
}

QSize LanguageQualityCell::sizeHint() const
{
    const QFontMetrics metrics(flagFont(font()));
    // Width is the wider of the bar row (33) and the flag's advance, plus 4. Height stacks padding
    // 6, the flag line, gap 4, bar height 4 and padding 6.
    return QSize(std::max(barsWidth, metrics.horizontalAdvance(m_flag)) + 4,
        verticalPadding + metrics.height() + stackSpacing + barHeight + verticalPadding);
}

QSize LanguageQualityCell::minimumSizeHint() const
{
    // The width may shrink to 10 so the equal-stretch grid can squeeze cells, but the height keeps
    // the full hinted stack.
    return QSize(10, sizeHint().height());
}

void LanguageQualityCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(background, backgroundColor());

    const QFontMetrics metrics(flagFont(font()));
    const qreal contentHeight = metrics.height() + stackSpacing + barHeight;
    // The flag-plus-bars block is centred vertically, so any extra height the grid gives the cell
    // is split evenly above and below.
    const qreal top = (height() - contentHeight) / 2.0;
    painter.setFont(flagFont(font()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, top, width(), metrics.height()), Qt::AlignCenter, m_flag);

    const int level = qualityLevel();
    const QColor lit = qualityColor();
    const QColor unlit = SettingsColors::primary(palette(), 0.10);
    // The bar row is centred horizontally. When the cell is narrower than 33 pixels, left goes
    // negative and the bars extend evenly past both edges.
    const qreal left = (width() - barsWidth) / 2.0;
    const qreal barTop = top + metrics.height() + stackSpacing;
    for (int index = 0; index < barCount; ++index) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(left + index * (barWidth + barSpacing), barTop, barWidth, barHeight), 1, 1);
        // Level 3 lights bars 0, 1 and 2; level 0 leaves all five in the unlit 10% colour.
        painter.fillPath(bar, index < level ? lit : unlit);
    }
}
