/*
 * Builds a step's vertical column: the constructor opens it with a stretch, items are appended in
 * between, and finish adds a matching stretch so the content sits centred vertically. Calls must
 * come in that order, because finish's stretch balances the first one only if it comes after the
 * last item.
 */
#include "StepLayout.h"

#include <QLabel>
#include <QWidget>

StepLayout::StepLayout(QWidget *step, int spacing, int sidePadding)
    : m_step(step)
    , m_layout(new QVBoxLayout(step))
{
    m_layout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    m_layout->setSpacing(spacing);
    // Until finish adds its counterpart, this stretch alone pushes every item to the bottom.
    m_layout->addStretch(1);
}

void StepLayout::addCentered(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setAlignment(label->alignment() | Qt::AlignHCenter);
    m_layout->addWidget(widget, 0, Qt::AlignHCenter);
}

void StepLayout::addFull(QWidget *widget)
{
    m_layout->addWidget(widget);
}

QWidget *StepLayout::addTextStack(int spacing, const QList<QWidget *> &widgets)
{
    // The stack belongs to the step, and each widget is reparented into it, so the widgets may
    // arrive with any parent.
    auto *stack = new QWidget(m_step);
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets) {
        widget->setParent(stack);
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        layout->addWidget(widget);
    }
    m_layout->addWidget(stack);
    return stack;
}

void StepLayout::finish()
{
    m_layout->addStretch(1);
}
