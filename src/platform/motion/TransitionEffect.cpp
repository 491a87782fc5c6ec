/*
 * Animates a widget in or out by installing a TransitionEffect as its graphics effect and driving
 * the effect's progress with the QVariantAnimation it owns. insert and remove both go through run,
 * which starts from a running effect's progress, so reversing a transition continues from where it
 * was. Each animation tick calls setProgress, which repaints, and draw paints the widget's pixmap
 * faded, scaled about its centre and shifted by the current progress. The clean-up at the end is
 * queued, because removing the effect or deleting the widget destroys the animation that reports
 * the end.
 */
#include "TransitionEffect.h"

#include <QPainter>
#include <QWidget>

TransitionEffect::TransitionEffect(const Look &look, QObject *parent)
    : QGraphicsEffect(parent)
    , m_look(look)
{
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation tick lands here and becomes a repaint through setProgress.
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setProgress(value.toReal()); });
}

void TransitionEffect::setProgress(qreal progress)
{
    // An equal value would draw the same frame, so the repaint is skipped.
    if (qFuzzyCompare(m_progress, progress))
        return;
    m_progress = progress;
    update();
}

qreal TransitionEffect::scale() const
{
    // Interpolates linearly from fromScale to 1: with fromScale 0.9 and progress 0.5 the scale is
    // 0.95.
    return m_look.fromScale + (1 - m_look.fromScale) * m_progress;
}

void TransitionEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    if (pixmap.isNull())
        return;
    // The pixmap is in device pixels, but the offset is in logical ones: a 200×100 pixmap at ratio
    // 2 is 100×50 logical.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    painter->save();
    painter->setOpacity(painter->opacity() * m_progress);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QPointF(offset) + QPointF(size.width() / 2, size.height() / 2);
    // The shift shrinks to nothing as progress reaches 1: with fromOffset -1, height 50 and
    // progress 0.25, the widget is drawn 37.5 above its place.
    painter->translate(centre.x(), centre.y() + m_look.fromOffset * size.height() * (1 - m_progress));
    painter->scale(scale(), scale());
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

TransitionEffect *TransitionEffect::insert(QWidget *widget, const Look &look, int milliseconds)
{
    return run(widget, look, milliseconds, true);
}

TransitionEffect *TransitionEffect::remove(
    QWidget *widget, const Look &look, int milliseconds, const std::function<void()> &removed)
{
    // An invisible widget has nothing to animate, so removal completes at once and no effect is
    // returned.
    if (!widget->isVisible()) {
        removed();
        return nullptr;
    }
    TransitionEffect *effect = run(widget, look, milliseconds, false);
    // Queued: `removed` may delete the widget, and with it this effect and its animation.
    connect(
        &effect->m_animation, &QVariantAnimation::finished, effect,
        [effect, widget, removed] {
            // Only the effect still installed calls removed, so a removal overtaken by a newer
            // transition leaves the widget alone.
            if (widget->graphicsEffect() == effect)
                removed();
        },
        Qt::QueuedConnection);
    return effect;
}

TransitionEffect *TransitionEffect::run(QWidget *widget, const Look &look, int milliseconds, bool inserting)
{
    // A transition in either direction replaces one that still runs, from where it has got to.
    auto *running = qobject_cast<TransitionEffect *>(widget->graphicsEffect());
    // Read before setGraphicsEffect replaces and deletes the running effect. A removal
    // interrupting an insertion at 0.4 runs from 0.4 to 0.
    const qreal start = running ? running->progress() : (inserting ? 0 : 1);
    auto *effect = new TransitionEffect(look, widget);
    // Set before installing, so the first paint uses the start value and not the default of 1.
    effect->m_progress = start;
    widget->setGraphicsEffect(effect);
    effect->m_animation.setDuration(milliseconds);
    effect->m_animation.setStartValue(start);
    effect->m_animation.setEndValue(inserting ? 1.0 : 0.0);
    if (inserting) {
        // The effect goes when the insertion has ended, so nothing stays rendered through it
        // (queued: removing the effect deletes the animation that announces the end).
        connect(
            &effect->m_animation, &QVariantAnimation::finished, effect,
            [effect, widget] {
                if (widget->graphicsEffect() == effect)
                    widget->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    }
    effect->m_animation.start();
    return effect;
}
