#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The row of capsules at the top of the wizard: one per step, the current one wide and in the
// accent, the passed ones in the faint accent, the ones ahead in a faint primary colour. A step
// change moves the wide capsule with a spring.
class StepIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int capsuleHeight = 4;
    static constexpr int narrowWidth = 8;
    static constexpr int wideWidth = 28;
    static constexpr int spacing = 5;

    StepIndicator(int count, QColor accent, QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // The colour of capsule `index` for the current index.
    QColor capsuleColor(int index) const;
    // The width of capsule `index` as drawn now (between 8 and 28 while the spring runs).
    qreal capsuleWidth(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    QColor m_accent;
    int m_current = 0;
    // The position of the wide capsule, fractional while it moves.
    qreal m_position = 0;
    QVariantAnimation m_spring;
};
