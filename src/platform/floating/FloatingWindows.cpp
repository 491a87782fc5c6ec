#include "FloatingWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr auto watcherName = "floatAgainOnReturn";

// A window the user works in that stays above ordinary windows.
bool isFloatingWindow(const QWidget *widget)
{
    if (!widget->isWindow() || !widget->isVisible())
        return false;
    const Qt::WindowFlags flags = widget->windowFlags();
    if (!flags.testFlag(Qt::WindowStaysOnTopHint) || flags.testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Changes the level of the native window only: the widget keeps its flags (so a new showing
// floats as before), and a shown window changes its state in place instead of being mapped anew.
void setKeepAbove(QWidget *window, bool above)
{
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, above);
}

// Lives on a window that made room, and puts it above ordinary windows again when the user comes
// back to it: activated after it had lost the focus, or hidden (the next showing floats).
class FloatAgainOnReturn : public QObject
{
public:
    explicit FloatAgainOnReturn(QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_hasLostFocus(!window->isActiveWindow())
    {
        setObjectName(QString::fromLatin1(watcherName));
        window->installEventFilter(this);
        setKeepAbove(window, false);
    }

    void floatAgain()
    {
        if (m_window) {
            m_window->removeEventFilter(this);
            setKeepAbove(m_window, true);
        }
        m_window = nullptr;
        // No longer found as the window's watcher, also before it is deleted.
        setParent(nullptr);
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::WindowDeactivate:
            m_hasLostFocus = true;
            break;
        case QEvent::WindowActivate:
            if (m_hasLostFocus)
                floatAgain();
            break;
        case QEvent::Hide:
            floatAgain();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_hasLostFocus;
};

FloatAgainOnReturn *watcherOf(const QWidget *window)
{
    if (!window)
        return nullptr;
    // Only a FloatAgainOnReturn carries this name.
    return static_cast<FloatAgainOnReturn *>(
        window->findChild<QObject *>(QString::fromLatin1(watcherName), Qt::FindDirectChildrenOnly));
}

} // namespace

void FloatingWindows::makeRoomForAnotherApplication()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (isFloatingWindow(window) && !watcherOf(window))
            new FloatAgainOnReturn(window);
    }
}

void FloatingWindows::floatAgain(QWidget *window)
{
    if (FloatAgainOnReturn *watcher = watcherOf(window))
        watcher->floatAgain();
}

bool FloatingWindows::keepsAbove(const QWidget *window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !watcherOf(window);
}
