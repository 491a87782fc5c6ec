#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// The middle of the wizard: shows one step view at a time, stretched to fill the area. Replacing
// the view slides the new one in from the trailing edge (forward) or the leading edge (back)
// while the old one slides out the other way, both fading.
class StepArea : public QWidget
{
    Q_OBJECT
public:
    explicit StepArea(QWidget *parent = nullptr);

    QWidget *currentView() const { return m_current; }
    // Takes ownership of `view` and shows it in place of the current one, which is deleted.
    void setView(QWidget *view, bool forward);
    // Whether a slide is running.
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    // The picture of the new view that the running slide moves in (null when none runs).
    QPixmap incomingSnapshot() const { return m_incoming; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void endSlide();

    QPointer<QWidget> m_current;
    // The slide is drawn from snapshots of the two views over the area.
    QPixmap m_outgoing;
    QPixmap m_incoming;
    bool m_forward = true;
    qreal m_progress = 1;
    QVariantAnimation m_slide;
};
