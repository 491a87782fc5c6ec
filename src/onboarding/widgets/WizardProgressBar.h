#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// A thin linear progress bar (total 1) in a tint colour. A new value is reached with a short
// ease-in-out animation while the wizard animates.
class WizardProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit WizardProgressBar(QWidget *parent = nullptr);

    // The value the bar shows (or is moving to), 0…1.
    double value() const { return m_value; }
    void setValue(double value, bool animated);
    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
    double m_shown = 0;
    QColor m_tint;
    QVariantAnimation m_animation;
};
