#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Marks the keyboard focus of one window: while a widget of the window has focus that came from
// the keyboard, a ring (FocusRing) surrounds it a gap outside its edge, whatever draws the
// widget (the style or the widget itself). Where the window's edge or the edge of a scrolled
// view leaves no room outside, the ring keeps inside that edge. The ring follows the widget as
// it moves (a view scrolling it into sight) and goes when the widget hides or the focus leaves.
class FocusMark : public QObject
{
    Q_OBJECT
public:
    // Marks the keyboard focus in `window` for as long as the window lives.
    static FocusMark *install(QWidget *window);

    // A shape radius that rounds the ends of a widget fully: a capsule.
    static constexpr qreal capsule = 1000;

    // The corner radius of `widget`'s shape, which its ring follows at its distance; 6 unless
    // set.
    static void setShapeRadius(QWidget *widget, qreal radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Ring;

    explicit FocusMark(QWidget *window);
    void focusChanged();
    void follow(QWidget *widget);
    void schedulePlacement();
    void placeRing();
    void hideRing();

    QWidget *m_window;
    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    QPointer<Ring> m_ring;
    bool m_placementScheduled = false;
};
