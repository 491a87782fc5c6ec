#pragma once

#include <QGraphicsEffect>
#include <QVariantAnimation>

#include <functional>

// Draws a widget part of the way through an insertion or removal transition: faded, scaled about
// its centre and shifted down by a share of its height. At progress 0 the widget is drawn at
// `fromScale` and `fromOffset` × height, fully transparent; at 1 as it is.
class TransitionEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    struct Look
    {
        qreal fromScale = 1;
        // A share of the widget's height; -1 starts one height above (moving from the top edge).
        qreal fromOffset = 0;
    };

    TransitionEffect(const Look &look, QObject *parent = nullptr);

    const Look &look() const { return m_look; }
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    qreal scale() const;
    qreal opacity() const { return m_progress; }

    // Runs the insertion of `widget` (which must be visible) over `milliseconds`; the effect goes
    // when it ends. Returns the effect so a caller can watch it.
    static TransitionEffect *insert(QWidget *widget, const Look &look, int milliseconds);
    // Runs the removal of `widget` over `milliseconds` and then calls `removed` (which hides or
    // deletes it). With `widget` not visible, calls `removed` at once.
    static TransitionEffect *remove(
        QWidget *widget, const Look &look, int milliseconds, const std::function<void()> &removed);

protected:
    void draw(QPainter *painter) override;

private:
    static TransitionEffect *run(QWidget *widget, const Look &look, int milliseconds, bool inserting);

    Look m_look;
    qreal m_progress = 1;
    QVariantAnimation m_animation;
};
