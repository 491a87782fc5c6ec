#pragma once

#include <QList>
#include <QVBoxLayout>

class QWidget;

// The common frame of a step: a vertical stack with the given spacing and side padding,
// centred vertically in the step area.
class StepLayout
{
public:
    StepLayout(QWidget *step, int spacing, int sidePadding);

    // Adds `widget` centred horizontally at its own width.
    void addCentered(QWidget *widget);
    // Adds `widget` at the full width.
    void addFull(QWidget *widget);
    // Adds a centred vertical stack of `widgets` with `spacing` between them, each at the full
    // width (texts centre themselves).
    QWidget *addTextStack(int spacing, const QList<QWidget *> &widgets);
    // Closes the stack; call after the last item.
    void finish();

    QVBoxLayout *layout() const { return m_layout; }

private:
    QWidget *m_step;
    QVBoxLayout *m_layout;
};
