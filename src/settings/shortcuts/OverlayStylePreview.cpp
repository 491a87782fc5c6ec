/*
 * Draws and sizes one clickable preview of an overlay style. The preview has a rounded frame, a
 * miniature bar in the style's colours holding a dot and two lines, and a caption made of a symbol
 * and the style name. The static helpers map each HUDOverlayStyle to its icon, name, fill, outline
 * and line colour, and paintEvent combines them. Selection changes only the frame, the caption
 * weight and the caption colour. A click runs the stored action; the owner is expected to call
 * setSelected afterwards.
 */
#include "OverlayStylePreview.h"

#include "overlay/HUDStyle.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Layout sizes shared by sizeHint and paintEvent. Changing one of them changes both the measured
// size and the drawing.
constexpr int padding = 6;
constexpr int miniatureHeight = 26;
constexpr int stackSpacing = 5;
constexpr int symbolSize = 9;
constexpr int captionSpacing = 3;

// A crescent moon filling `box`.
void paintCrescent(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPainterPath disc;
    disc.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    QPainterPath bite;
    // The bite is the same circle shifted right by 38% and up by 22% of the box. For a 9 px box
    // that is 3.42 px right and 1.98 px up, and subtracting it leaves the lower-left crescent.
    bite.addEllipse(box.translated(box.width() * 0.38, -box.height() * 0.22));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillPath(disc.subtracted(bite), color);
    painter.restore();
}

} // namespace

OverlayStylePreview::OverlayStylePreview(
    HUDOverlayStyle style, bool isSelected, std::function<void()> action, QColor accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_isSelected(isSelected)
    , m_action(std::move(action))
    , m_accent(accent)
{
    // Builds the object name from the style's raw value plus "Preview", so each preview has its
    // own name.
    setObjectName(rawValue(style) + QStringLiteral("Preview"));
    setText(styleName(style));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, 8);
    // A null action makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void OverlayStylePreview::setSelected(bool isSelected)
{
    // Returns early so that an unchanged state causes no repaint.
    if (m_isSelected == isSelected)
        return;
    m_isSelected = isSelected;
    update();
}

QString OverlayStylePreview::styleIcon(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::system:
        return QStringLiteral("contrast");
    case HUDOverlayStyle::dark:
        // No theme has a plain moon: drawn by hand (see crescent below).
        return {};
    case HUDOverlayStyle::light:
        return QStringLiteral("high-brightness");
    case HUDOverlayStyle::minimal:
        return QStringLiteral("select-rectangular");
    }
    // Is reached only for a value outside the listed cases; an empty name then produces no symbol.
    return {};
}

QString OverlayStylePreview::styleName(HUDOverlayStyle style)
{
    return displayName(style);
}

QColor OverlayStylePreview::overlayStylePreviewBackground(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::dark:
        return QColor::fromRgbF(0.1f, 0.1f, 0.1f);
    case HUDOverlayStyle::light:
        return Qt::white;
    case HUDOverlayStyle::system:
    case HUDOverlayStyle::minimal:
        // The materials as the overlay itself draws them.
        return HUDStyle::of(style, HUDStyle::brandAccent()).cardBackground;
    }
    // Falls back to an invalid colour for a value outside the listed cases.
    return {};
}

QColor OverlayStylePreview::miniatureOutline(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::system:
        return SettingsColors::withOpacity(HUDStyle::brandAccent(), 0.3);
    case HUDOverlayStyle::dark:
        return QColor::fromRgbF(1, 1, 1, 0.1f);
    case HUDOverlayStyle::light:
        return QColor::fromRgbF(0, 0, 0, 0.1f);
    case HUDOverlayStyle::minimal:
        // The transparent outline makes paintEvent skip the stroke, because of its alpha test.
        return Qt::transparent;
    }
    return {};
}

QColor OverlayStylePreview::barColor(HUDOverlayStyle style)
{
    // Every style uses white lines except light, which uses the brand accent to stand out on its
    // white bar.
    return style == HUDOverlayStyle::light ? HUDStyle::brandAccent() : QColor(Qt::white);
}

QFont OverlayStylePreview::nameFont() const
{
    // The caption gets heavier when the preview is selected, so sizeHint grows with the selection
    // too.
    return Look::font(font(), Look::TextSize::footnote, m_isSelected ? QFont::DemiBold : QFont::Normal);
}

QColor OverlayStylePreview::captionColor() const
{
    // As it reads on the preview's fill (tinted in the accent when selected) on the card.
    const QColor fill
        = m_isSelected ? SettingsColors::withOpacity(m_accent, 0.1) : SettingsColors::primary(palette(), 0.04);
    return Look::readableOn(m_isSelected ? m_accent : SettingsColors::secondary(palette()),
        Look::over(fill, SettingsColors::materialSurface(palette())),
        Look::Contrast::forTextColour(m_isSelected ? QFont::DemiBold : QFont::Normal));
}

QSize OverlayStylePreview::sizeHint() const
{
    const QFontMetrics metrics(nameFont());
    // The caption is at least as tall as the symbol.
    const int captionHeight = std::max(metrics.height(), symbolSize);
    const int captionWidth = symbolSize + captionSpacing + metrics.horizontalAdvance(text());
    // For example, a name 40 px wide gives a caption of 9 + 3 + 40 = 52 and a width of 52 + 12 =
    // 64. A font 14 px high gives a height of 12 + 26 + 5 + 14 = 57.
    return QSize(
        std::max(captionWidth, 48) + 2 * padding, 2 * padding + miniatureHeight + stackSpacing + captionHeight);
}

QSize OverlayStylePreview::minimumSizeHint() const
{
    // Lets a row squeeze a preview to 48 px wide, while its height stays fixed.
    return QSize(48, sizeHint().height());
}

void OverlayStylePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = this->palette();

    // The whole preview: tinted and outlined in the accent when selected.
    const QRectF bounds = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath frame;
    frame.addRoundedRect(bounds, 8, 8);
    painter.fillPath(
        frame, m_isSelected ? SettingsColors::withOpacity(m_accent, 0.1) : SettingsColors::primary(palette, 0.04));
    painter.setPen(m_isSelected ? QPen(SettingsColors::withOpacity(m_accent, 0.4), 1.5)
                                : QPen(SettingsColors::primary(palette, 0.08), 0.5));
    painter.drawPath(frame);

    // The miniature.
    const QRectF miniature(padding, padding, width() - 2 * padding, miniatureHeight);
    QPainterPath bar;
    bar.addRoundedRect(miniature, 6, 6);
    painter.fillPath(bar, overlayStylePreviewBackground(m_style));
    const QColor outline = miniatureOutline(m_style);
    if (outline.alpha() > 0) {
        painter.setPen(QPen(outline, 0.5));
        painter.drawPath(bar);
    }
    // The content is the dot (4), a gap (3), the long line (22), a gap (3) and the short line
    // (14): 46 px, centred. For example, on a preview 100 px wide the miniature spans 6 to 94, so
    // x starts at 27, the dot ends at 31, the long line spans 34 to 56 and the short line spans 59
    // to 73.
    const qreal contentWidth = 4 + 3 + 22 + 3 + 14;
    qreal x = miniature.center().x() - contentWidth / 2;
    const qreal middle = miniature.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(HUDStyle::recordingDotColor());
    painter.drawEllipse(QRectF(x, middle - 2, 4, 4));
    x += 4 + 3;
    const QColor lines = barColor(m_style);
    painter.setBrush(SettingsColors::withOpacity(lines, 0.7));
    painter.drawRoundedRect(QRectF(x, middle - 1.5, 22, 3), 1.5, 1.5);
    x += 22 + 3;
    painter.setBrush(SettingsColors::withOpacity(lines, 0.4));
    painter.drawRoundedRect(QRectF(x, middle - 1.5, 14, 3), 1.5, 1.5);

    // The caption: symbol and name, centred.
    const QFontMetrics metrics(nameFont());
    const QString name = text();
    const qreal captionWidth = symbolSize + captionSpacing + metrics.horizontalAdvance(name);
    const qreal captionTop = miniature.bottom() + stackSpacing;
    const qreal captionHeight = std::max(metrics.height(), symbolSize);
    // The caption is centred as a whole, symbol plus name. Its text is then drawn left-aligned
    // from just after the symbol.
    qreal captionX = width() / 2.0 - captionWidth / 2;
    const QColor color = captionColor();
    // Centres the symbol vertically. For example, a caption 14 px high places the symbol 2.5 px
    // below captionTop.
    const QPointF symbolOrigin(captionX, captionTop + (captionHeight - symbolSize) / 2);
    if (m_style == HUDOverlayStyle::dark) {
        paintCrescent(painter, QRectF(symbolOrigin, QSizeF(symbolSize, symbolSize)), color);
    } else {
        const QPixmap symbol = SettingsIcons::tinted(styleIcon(m_style), symbolSize, color, devicePixelRatioF());
        // A missing theme icon leaves a gap but does not move the name.
        if (!symbol.isNull())
            painter.drawPixmap(symbolOrigin, symbol);
    }
    captionX += symbolSize + captionSpacing;
    painter.setFont(nameFont());
    painter.setPen(color);
    painter.drawText(
        QRectF(captionX, captionTop, width() - captionX, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
}
