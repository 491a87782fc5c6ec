#include "FloatingWindows.h"

#include "AboveStateDrop.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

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

// Whether the focus is in `window` or in one of its dialogs.
bool hasFocusIn(const QWindow *focus, const QWindow *window)
{
    for (const QWindow *current = focus; current; current = current->transientParent()) {
        if (current == window)
            return true;
    }
    return false;
}

// Lives on a window that made room, and puts it above ordinary windows again when the user comes
// back to it (or to one of its dialogs) from elsewhere, or when it is hidden (the next showing
// floats). Moving between the window and its own dialogs is no coming back.
class FloatAgainOnReturn : public QObject
{
public:
    explicit FloatAgainOnReturn(QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_hasLeft(!hasFocusIn(QGuiApplication::focusWindow(), window->windowHandle()))
    {
        setObjectName(QString::fromLatin1(watcherName));
        window->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &FloatAgainOnReturn::followFocus);
        setKeepAbove(window, false);
        m_drop = std::make_unique<AboveStateDrop>(window);
    }

    void floatAgain()
    {
        m_drop.reset();
        if (m_window) {
            m_window->removeEventFilter(this);
            setKeepAbove(m_window, true);
        }
        m_window = nullptr;
        disconnect(qApp, nullptr, this, nullptr);
        // No longer found as the window's watcher, also before it is deleted.
        setParent(nullptr);
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide)
            floatAgain();
        return false;
    }

private:
    void followFocus(QWindow *focus)
    {
        if (!m_window)
            return;
        if (!hasFocusIn(focus, m_window->windowHandle()))
            m_hasLeft = true;
        else if (m_hasLeft)
            floatAgain();
    }

    QPointer<QWidget> m_window;
    bool m_hasLeft;
    std::unique_ptr<AboveStateDrop> m_drop;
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

void FloatingWindows::floatAllAgain()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        floatAgain(window);
}

bool FloatingWindows::keepsAbove(const QWidget *window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !watcherOf(window);
}
