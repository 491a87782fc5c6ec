/*
 * Holds one process-wide switch for wizard animations and wraps the fade, insert and remove
 * transitions, so each does nothing, or finishes at once, while the switch is off.
 */
#include "WizardMotion.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace {
// The switch is read at the start of each call, so turning it off does not stop animations already
// running.
bool motionEnabled = true;
}

bool WizardMotion::enabled()
{
    return motionEnabled;
}

void WizardMotion::setEnabled(bool enabled)
{
    motionEnabled = enabled;
}

void WizardMotion::fadeIn(QWidget *widget, int milliseconds)
{
    // A widget that already has a graphics effect is left alone, because setting a new one would
    // delete the existing effect, such as an icon tile's drop shadow.
    if (!widget || !motionEnabled || !widget->isVisible() || widget->graphicsEffect())
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    // The animation is a child of the effect, so deleting the effect when the fade ends also
    // deletes the animation.
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(milliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The effect goes when the fade has ended, so nothing stays rendered through it.
    QObject::connect(
        animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start();
}

void WizardMotion::insert(QWidget *widget, const TransitionEffect::Look &look, int milliseconds)
{
    if (!widget || !motionEnabled || !widget->isVisible())
        return;
    TransitionEffect::insert(widget, look, milliseconds);
}

void WizardMotion::remove(
    QWidget *widget, const TransitionEffect::Look &look, const std::function<void()> &removed, int milliseconds)
{
    // Unlike insert, this does not check visibility; with no widget or with motion off it calls
    // removed at once, so the caller's cleanup still runs.
    if (!widget || !motionEnabled) {
        removed();
        return;
    }
    TransitionEffect::remove(widget, look, milliseconds, removed);
}
