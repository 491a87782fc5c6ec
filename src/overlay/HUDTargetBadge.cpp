/*
 * Paints the target badge and the recording dot, both of which let the mouse pass through. The
 * badge draws its icon clipped to a rounded square, or a small centred red dot when it has no
 * icon. It repaints only when setIcon brings a different icon.
 */
#include "HUDTargetBadge.h"

#include "HUDStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

HUDTargetBadge::HUDTargetBadge(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
}

void HUDTargetBadge::setIcon(const QIcon &icon)
{
    // An icon counts as different when its cache key or its null state differs; otherwise the
    // repaint is skipped.
    if (icon.cacheKey() == m_icon.cacheKey() && icon.isNull() == m_icon.isNull())
        return;
    m_icon = icon;
    update();
}

void HUDTargetBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_icon.isNull()) {
        // The pixmap is requested at device resolution, for example 44 pixels on a 2× screen, and
        // then drawn into the 22-point square.
        const int pixels = static_cast<int>(std::ceil(size * devicePixelRatioF()));
        const QPixmap pixmap = m_icon.pixmap(QSize(pixels, pixels));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, size, size), 5, 5);
        painter.setClipPath(clip);
        painter.drawPixmap(QRectF(0, 0, size, size), pixmap, QRectF(pixmap.rect()));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(HUDStyle::missingIconDotColor());
    painter.drawEllipse(QRectF((size - 7) / 2.0, (size - 7) / 2.0, 7, 7));
}

HUDRecordingDot::HUDRecordingDot(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
}

void HUDRecordingDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(HUDStyle::recordingDotColor());
    painter.drawEllipse(QRectF(0, 0, size, size));
}
