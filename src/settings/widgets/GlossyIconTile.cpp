/*
 * Paints the tile in layers: a rounded fill (a diagonal gradient or a plain colour), a white gloss
 * that fades out by the vertical middle, then a white symbol from SettingsIcons over an optional
 * shadow made by blurring the symbol's alpha. The widget holds a Look and an icon name, and it
 * repaints only when a setter actually changes one of them. The static paint lets other code draw
 * the same tile without a widget.
 */
#include "GlossyIconTile.h"

#include "SettingsIcons.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A box blur of the alpha channel, three passes, which comes close to a gaussian of `radius`.
QImage blurred(const QImage &source, int radius)
{
    // A radius below one returns the converted copy unblurred.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius < 1)
        return image;
    const int w = image.width();
    const int h = image.height();
    // Each pass averages up to 2×box+1 samples. For example, radius 5 gives 5/1.7 ≈ 2.94, so box
    // is 3 and each pass averages 7 samples.
    const int box = std::max(1, int(std::lround(radius / 1.7)));
    std::vector<int> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(line[x]);
    }
    std::vector<int> scratch(alpha.size());
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            for (int i = 0; i < inner; ++i) {
                int sum = 0;
                int count = 0;
                // Samples past the image edge are skipped and the count shrinks with them, so edge
                // pixels average only real pixels instead of fading toward zero.
                for (int k = i - box; k <= i + box; ++k) {
                    if (k < 0 || k >= inner)
                        continue;
                    sum += horizontal ? alpha[size_t(o) * w + k] : alpha[size_t(k) * w + o];
                    ++count;
                }
                (horizontal ? scratch[size_t(o) * w + i] : scratch[size_t(i) * w + o]) = sum / std::max(count, 1);
            }
        }
        // Swapping makes this pass's output the input of the next pass, so the horizontal and
        // vertical passes alternate over one running result.
        alpha.swap(scratch);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = alpha[size_t(y) * w + x];
            // Alpha is written into all four channels, which in premultiplied form is white at
            // that alpha. The source's colour is dropped.
            line[x] = qRgba(a, a, a, a);
        }
    }
    return result;
}

// The box a symbol of `size` points is drawn in: the icon themes' smallest design size (16),
// where their strokes lie on whole pixels. Drawn smaller, a theme's 16-pixel symbol blurs into
// grey on the tile.
int crispSymbolBox(int size)
{
    constexpr int smallestDesignSize = 16;
    // For example, a symbolSize of 11 is drawn in a 16-point box, while a size of 20 stays 20.
    return std::max(size, smallestDesignSize);
}

} // namespace

GlossyIconTile::GlossyIconTile(QString iconName, Look look, QWidget *parent)
    : QWidget(parent)
    , m_iconName(std::move(iconName))
    , m_look(look)
{
    setFixedSize(m_look.size, m_look.size);
    // A translucent background lets whatever is behind the widget show outside the rounded
    // corners.
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlossyIconTile::setIconName(const QString &iconName)
{
    if (m_iconName == iconName)
        return;
    m_iconName = iconName;
    update();
}

void GlossyIconTile::setColor(const QColor &color)
{
    if (m_look.color == color)
        return;
    m_look.color = color;
    update();
}

void GlossyIconTile::setSymbolSize(int size)
{
    if (m_look.symbolSize == size)
        return;
    m_look.symbolSize = size;
    update();
}

void GlossyIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look, m_iconName, devicePixelRatioF());
}

void GlossyIconTile::paint(QPainter &painter, const QRectF &rect, const Look &look, const QString &iconName, qreal dpr)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(rect, look.cornerRadius, look.cornerRadius);

    if (look.gradientFill) {
        QLinearGradient fill(rect.topLeft(), rect.bottomRight());
        fill.setColorAt(0, look.color);
        QColor faded = look.color;
        // The gradient's end keeps the same hue, with an alpha of 72 % of the start colour's
        // alpha.
        faded.setAlphaF(float(look.color.alphaF() * 0.72));
        fill.setColorAt(1, faded);
        painter.fillPath(shape, fill);
    } else {
        painter.fillPath(shape, look.color);
    }

    // The gloss runs from the top edge to the vertical centre, so the lower half gets none.
    QLinearGradient gloss(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(look.glossOpacity)));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(shape, gloss);

    const QPixmap symbol = SettingsIcons::tinted(iconName, crispSymbolBox(look.symbolSize), Qt::white, dpr);
    if (!symbol.isNull()) {
        // Dividing by the pixmap's ratio gives its size in points, which is what the centring
        // uses.
        const QSizeF symbolSize = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        const QRectF target(
            QPointF(rect.center().x() - symbolSize.width() / 2, rect.center().y() - symbolSize.height() / 2),
            symbolSize);
        if (look.shadowOpacity > 0) {
            // The shadow is the symbol's own shape, blurred, on a canvas with room for the blur.
            const int margin = int(std::ceil(look.shadowRadius * dpr)) + 1;
            QImage canvas(
                symbol.width() + 2 * margin, symbol.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            {
                QPainter canvasPainter(&canvas);
                canvasPainter.drawImage(margin, margin, symbol.toImage());
            }
            QImage shadow = blurred(canvas, int(std::lround(look.shadowRadius * dpr)));
            shadow.setDevicePixelRatio(dpr);
            painter.setOpacity(look.shadowOpacity);
            // Subtracting the margin, converted to points, puts the blurred shape exactly under
            // the symbol before the shadow offset moves it.
            painter.drawImage(target.topLeft() + look.shadowOffset - QPointF(margin / dpr, margin / dpr), shadow);
            // The opacity is reset so the symbol itself draws fully opaque.
            painter.setOpacity(1);
        }
        painter.drawPixmap(target.topLeft(), symbol);
    }
    painter.restore();
}
