/*
 * Turns the wizard's symbol names into tinted pixmaps. A static table maps most names to theme
 * icon names that are handed to ThemeIcons, while two circle symbols are drawn in code instead.
 * symbols() lists the table's keys plus those two drawn names, so it covers every name that tinted
 * can render.
 */
#include "WizardIcons.h"

#include "platform/icons/ThemeIcons.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The table is a function-local static, built once on first use and shared by every lookup.
const QHash<QString, QString> &symbolTable()
{
    static const QHash<QString, QString> table {
        {QStringLiteral("lock.shield.fill"), QStringLiteral("security-high")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("mic.slash.fill"), QStringLiteral("microphone-sensitivity-muted")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("hand")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("window-new")},
        {QStringLiteral("rectangle.inset.filled"), QStringLiteral("window")},
        {QStringLiteral("text.cursor"), QStringLiteral("edit-select-text")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("contrast")},
        {QStringLiteral("moon.fill"), QStringLiteral("system-suspend")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("brightness-high")},
        {QStringLiteral("square.dashed"), QStringLiteral("select-rectangular")},
        {QStringLiteral("doc.on.clipboard.fill"), QStringLiteral("edit-paste")},
        {QStringLiteral("power"), QStringLiteral("system-shutdown")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("download")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        // No theme has a plain lightning bolt or a check mark bold enough for a small tile.
        {QStringLiteral("bolt.fill"), ThemeIcons::boltSymbol},
        {QStringLiteral("checkmark"), ThemeIcons::checkMarkSymbol},
    };
    return table;
}

const QString checkmarkCircleSymbol = QStringLiteral("checkmark.circle.fill");
// The welcome screen's emblem, drawn so that it stays crisp at its large size.
const QString waveformCircleSymbol = QStringLiteral("waveform.circle.fill");

} // namespace

QString WizardIcons::themeName(const QString &symbol)
{
    // An unknown symbol gives QHash::value's default, an empty string, which tinted treats as
    // having no icon.
    return symbolTable().value(symbol);
}

QStringList WizardIcons::symbols()
{
    QStringList all = symbolTable().keys();
    all.append(checkmarkCircleSymbol);
    all.append(waveformCircleSymbol);
    // Sorting gives a fixed order, since hash key order is unspecified.
    all.sort();
    return all;
}

QPixmap WizardIcons::tinted(const QString &symbol, qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    // The two drawn circles are checked first because they have no entry in the table.
    if (symbol == checkmarkCircleSymbol)
        return checkmarkCircle(pixelSize, color, devicePixelRatio);
    if (symbol == waveformCircleSymbol)
        return waveformCircle(pixelSize, color, devicePixelRatio);
    const QString name = themeName(symbol);
    if (name.isEmpty())
        return {};
    return ThemeIcons::tinted(name, pixelSize, color, devicePixelRatio);
}

QPixmap WizardIcons::checkmarkCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::checkMarkCircle(pixelSize, color, devicePixelRatio, 0.12);
}

QPixmap WizardIcons::waveformCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    // The lambda works in the whole-pixel side `pixels` that ThemeIcons::drawn passes it, so the
    // bar sizes below are whole device pixels.
    return ThemeIcons::drawn(pixelSize, devicePixelRatio, [&color](QPainter &painter, int pixels) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, pixels, pixels));
        // Clear mode makes everything drawn after this point erase the disc, so the bars become
        // transparent cut-outs.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Bar heights as shares of the side, symmetric about the middle bar.
        static constexpr std::array heights {0.22, 0.42, 0.58, 0.42, 0.22};
        // For pixels = 100, bars are 8 wide with gaps of 7, the span is 5·8 + 4·7 = 68, and the
        // first bar starts at 16; the minimum of 1 keeps bars and gaps at tiny sizes.
        const int bar = std::max(1, qRound(pixels * 0.08));
        const int gap = std::max(1, qRound(pixels * 0.07));
        const int span = int(heights.size()) * bar + int(heights.size() - 1) * gap;
        int left = (pixels - span) / 2;
        for (const double share : heights) {
            // Each bar is at least as tall as it is wide, so its rounded caps never overlap; at
            // 100 pixels the heights are 22, 42, 58, 42 and 22.
            const qreal height = std::max<qreal>(bar, std::round(pixels * share));
            // A radius of half the bar width gives fully rounded ends; bars are centred
            // vertically, e.g. a height of 42 starts at 29.
            painter.drawRoundedRect(QRectF(left, (pixels - height) / 2, bar, height), bar / 2.0, bar / 2.0);
            left += bar + gap;
        }
    });
}
