#pragma once

#include "platform/motion/TransitionEffect.h"

#include <functional>

class QWidget;

// Whether the wizard animates: step slides, the indicator's spring, fades and progress moves.
// With motion off every change is drawn at once in its final state (tests, screenshots).
class WizardMotion
{
public:
    static constexpr int defaultDuration = 350;
    static constexpr int stepDuration = 220;

    static bool enabled();
    static void setEnabled(bool enabled);

    // Fades `widget` in over `milliseconds` (at once with motion off or when not visible).
    static void fadeIn(QWidget *widget, int milliseconds = defaultDuration);
    // Runs the insertion of the shown `widget` with `look` (at once with motion off or when not
    // visible).
    static void insert(QWidget *widget, const TransitionEffect::Look &look, int milliseconds = defaultDuration);
    // Runs the removal of `widget` with `look`, then calls `removed`, which hides or deletes it
    // (at once with motion off or when not visible).
    static void remove(QWidget *widget, const TransitionEffect::Look &look, const std::function<void()> &removed,
        int milliseconds = defaultDuration);
};
