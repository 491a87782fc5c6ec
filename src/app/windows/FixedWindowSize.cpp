#include "FixedWindowSize.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void FixedWindowSize::apply(QWidget *window, const QSize &size)
{
    if (!window)
        return;
    for (FixedWindowSize *earlier : window->findChildren<FixedWindowSize *>(Qt::FindDirectChildrenOnly))
        delete earlier;
    new FixedWindowSize(window, size);
}

FixedWindowSize::FixedWindowSize(QWidget *window, const QSize &size)
    : QObject(window)
    , m_window(window)
    , m_size(size)
{
    withoutMaximizeButton();
    m_window->resize(m_size);
    if (m_window->isVisible())
        pin();
    else
        loosen();
    m_window->installEventFilter(this);
    if (QWindow *handle = m_window->windowHandle())
        handle->installEventFilter(this);
}

bool FixedWindowSize::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Delivered before the window is mapped: the window manager reads these hints.
        if (watched == m_window) {
            loosen();
            if (QWindow *handle = m_window->windowHandle())
                handle->installEventFilter(this);
        }
        break;
    case QEvent::WindowStateChange:
        // Some window managers offer fullscreen to every window whatever its size hints (openbox
        // does): such a state is left at once. Queued: the state is still being delivered.
        if (watched == m_window && (m_window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
            QTimer::singleShot(0, this, &FixedWindowSize::leaveFullScreen);
        break;
    case QEvent::Expose:
        // The window manager has taken the window on: now nothing reads the hints as fullscreen.
        if (watched == m_window->windowHandle() && m_window->windowHandle()->isExposed())
            pin();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FixedWindowSize::withoutMaximizeButton()
{
    Qt::WindowFlags flags = m_window->windowFlags();
    if (!flags.testFlag(Qt::CustomizeWindowHint)) {
        // The decorations a window has by default, which a customized window must name.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint;
    }
    flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
    if (flags == m_window->windowFlags())
        return;
    const bool shown = m_window->isVisible();
    m_window->setWindowFlags(flags);
    if (shown)
        m_window->show();
}

void FixedWindowSize::leaveFullScreen()
{
    const Qt::WindowStates state = m_window->windowState();
    if (state & (Qt::WindowFullScreen | Qt::WindowMaximized))
        m_window->setWindowState(state & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
}

void FixedWindowSize::loosen()
{
    m_window->setMinimumSize(m_size);
    m_window->setMaximumSize(m_size + QSize(1, 1));
}

void FixedWindowSize::pin()
{
    m_window->setFixedSize(m_size);
}
