/*
 * Draws a thin rounded track with a tinted fill. It keeps the target value apart from the shown
 * one, so the fill can animate toward each new target.
 */
#include "WizardProgressBar.h"

#include "platform/look/Look.h"

#include "WizardMotion.h"
#include "WizardStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int barHeight = 6;
}

WizardProgressBar::WizardProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_tint(Look::brandAccent())
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    m_animation.setDuration(WizardMotion::defaultDuration);
    // Each animation frame stores the interpolated value and repaints; paintEvent reads only
    // m_shown.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &shown) {
        m_shown = shown.toDouble();
        update();
    });
}

void WizardProgressBar::setValue(double value, bool animated)
{
    // Out-of-range input is clamped, e.g. 1.4 becomes 1 and -0.2 becomes 0.
    value = std::clamp(value, 0.0, 1.0);
    // An unchanged value is ignored only while nothing is animating; during a run it restarts the
    // animation from the current shown position.
    if (value == m_value && m_animation.state() != QAbstractAnimation::Running)
        return;
    m_value = value;
    m_animation.stop();
    if (animated && WizardMotion::enabled() && isVisible()) {
        // Starting from m_shown rather than the old target keeps the fill moving on from where it
        // is drawn when a new value arrives mid-animation.
        m_animation.setStartValue(m_shown);
        m_animation.setEndValue(value);
        m_animation.start();
    } else {
        m_shown = value;
        update();
    }
}

void WizardProgressBar::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

QSize WizardProgressBar::sizeHint() const
{
    return {300, barHeight};
}

void WizardProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), height());
    const qreal radius = height() / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, WizardStyle::primaryAt(0.1));
    // A width of 300 with shown 0.25 gives 75 pixels of fill.
    const qreal filled = std::clamp(m_shown, 0.0, 1.0) * track.width();
    // Zero progress leaves only the empty track.
    if (filled <= 0)
        return;
    painter.setClipPath(trackPath);
    QPainterPath fillPath;
    // The fill is never narrower than the bar's height of 6, so small values still draw a full
    // rounded cap; the clip keeps it within the track's rounded ends.
    fillPath.addRoundedRect(QRectF(0, 0, std::max(filled, qreal(height())), height()), radius, radius);
    painter.fillPath(fillPath, m_tint);
}
