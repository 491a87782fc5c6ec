#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a top-level window at one size that the user cannot change.
//
// The size becomes fixed (minimum = maximum) only once the window manager has mapped the window:
// under Qt's scaling (QT_SCALE_FACTOR=2) the size hints carry a resize increment of the scale
// factor, and jwm takes a fixed-size window whose size times that increment covers the screen
// for a fullscreen one. Until then the maximum is one pixel larger, which no window manager reads
// as fullscreen; every new showing goes the same way. The window offers no maximize, which
// window managers then refuse also when a pager asks for it; a window manager that makes it
// fullscreen or maximized all the same (openbox offers fullscreen to every window) sees it leave
// that state at once.
class FixedWindowSize : public QObject
{
    Q_OBJECT
public:
    // Sizes `window` and keeps it at `size`; the object lives as the window's child.
    static void apply(QWidget *window, const QSize &size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FixedWindowSize(QWidget *window, const QSize &size);

    // A window of one size has nothing to maximize to; jwm's maximize shrinks it by its frame.
    void withoutMaximizeButton();
    void leaveFullScreen();
    void loosen();
    void pin();

    QWidget *m_window;
    QSize m_size;
};
