/*
 * Draws a row of capsules whose widths follow a fractional position that a spring animates toward
 * the current index, so the wide capsule shrinks at the old index while it grows at the new one.
 * Colours follow the integer index at once; only the widths move.
 */
#include "StepIndicator.h"

#include "onboarding/widgets/WizardMotion.h"
#include "onboarding/widgets/WizardStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

StepIndicator::StepIndicator(int count, QColor accent, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
    , m_accent(accent)
{
    // For eight steps the fixed size is 7 × (8 + 5) + 28 = 119 by 4.
    setFixedSize(sizeHint());
    // A spring of 0.35 s response with damping 0.7 overshoots a little and settles.
    m_spring.setDuration(WizardMotion::defaultDuration);
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(0.9);
    m_spring.setEasingCurve(curve);
    connect(&m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &position) {
        m_position = position.toReal();
        update();
    });
}

void StepIndicator::setCurrentIndex(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    m_spring.stop();
    if (WizardMotion::enabled() && isVisible()) {
        // Starting from m_position rather than the old index lets an interrupted spring continue
        // from where the capsule stands.
        m_spring.setStartValue(m_position);
        m_spring.setEndValue(qreal(index));
        m_spring.start();
    } else {
        // Without motion, or while hidden, the wide capsule jumps straight to the new index.
        m_position = index;
        update();
    }
}

QColor StepIndicator::capsuleColor(int index) const
{
    if (index == m_current)
        return m_accent;
    if (index < m_current)
        return WizardStyle::withAlpha(m_accent, 0.35);
    return WizardStyle::primaryAt(0.1);
}

qreal StepIndicator::capsuleWidth(int index) const
{
    // Only capsules within one step of the position widen: at position 2.5, capsules 2 and 3 are
    // each 8 + 20 × 0.5 = 18 wide.
    const qreal closeness = std::max<qreal>(0, 1 - std::abs(m_position - index));
    return narrowWidth + (wideWidth - narrowWidth) * closeness;
}

QSize StepIndicator::sizeHint() const
{
    // At least one capsule is sized, so a zero count still gives a width of 28.
    const int count = std::max(m_count, 1);
    return {(count - 1) * (narrowWidth + spacing) + wideWidth, capsuleHeight};
}

void StepIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    qreal total = (m_count - 1) * spacing;
    for (int i = 0; i < m_count; ++i)
        total += capsuleWidth(i);
    // The row is centred on its drawn total, which can differ from the fixed width while the
    // spring overshoots.
    qreal x = (width() - total) / 2;
    const qreal radius = capsuleHeight / 2.0;
    for (int i = 0; i < m_count; ++i) {
        const qreal w = capsuleWidth(i);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(x, 0, w, capsuleHeight), radius, radius);
        painter.fillPath(capsule, capsuleColor(i));
        x += w + spacing;
    }
}
