#pragma once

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
};
