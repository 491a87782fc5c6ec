/*
 * Holds a fixed table of scenes (id, title, size), one factory per id and one guarded pointer per
 * open window. openWindow reuses a visible window; otherwise it drops a leftover and calls
 * createWindow. createWindow turns the factory's widget into a parentless, fixed-size window that
 * deletes itself when closed. Its destroyed connection removes the entry and emits windowClosed.
 */
#include "WindowRouter.h"

#include "FixedWindowSize.h"
#include "WindowLevel.h"
#include "platform/logging/Logger.h"

#include <QWidget>

const QList<WindowRouter::Scene> &WindowRouter::scenes()
{
    // A function-local static: built once on first use and shared by every router.
    static const QList<Scene> all {
        {QString::fromLatin1(settingsId), QStringLiteral("Quillvane Settings"), QSize(700, 540)},
        {QString::fromLatin1(historyId), QStringLiteral("Transcription History"), QSize(480, 500)},
        {QString::fromLatin1(onboardingId), QStringLiteral("Welcome to Quillvane"), QSize(520, 540)},
    };
    return all;
}

std::optional<WindowRouter::Scene> WindowRouter::scene(const QString &id)
{
    for (const Scene &candidate : scenes()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

WindowRouter::WindowRouter(QObject *parent)
    : QObject(parent)
{ }

WindowRouter::~WindowRouter()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window) {
            // Disconnecting first keeps the destroyed handler from reaching a router that is being
            // destroyed.
            window->disconnect(this);
            delete window.data();
        }
    }
}

bool WindowRouter::registerFactory(const QString &id, Factory factory)
{
    // Factories are accepted only for scene ids, and registering an id again replaces its factory.
    if (!scene(id) || !factory)
        return false;
    m_factories.insert(id, factory);
    return true;
}

QWidget *WindowRouter::window(const QString &id) const
{
    QWidget *open = m_windows.value(id);
    // A hidden window counts as not open.
    return open && open->isVisible() ? open : nullptr;
}

QWidget *WindowRouter::openWindow(const QString &id)
{
    if (QWidget *open = m_windows.value(id)) {
        if (open->isVisible()) {
            bringToFront(open);
            return open;
        }
        // Closed and waiting for its deletion (or hidden by its content): make a new one.
        open->disconnect(this);
        m_windows.remove(id);
        open->deleteLater();
        Q_EMIT windowClosed(id);
    }

    const auto found = scene(id);
    if (!found || !m_factories.contains(id)) {
        Logger::log(QStringLiteral("[WindowRouter] No window for id \"%1\"").arg(id));
        return nullptr;
    }
    QWidget *window = createWindow(*found);
    if (!window)
        return nullptr;
    bringToFront(window);
    Q_EMIT windowOpened(id);
    return window;
}

QWidget *WindowRouter::createWindow(const Scene &scene)
{
    QWidget *window = m_factories.value(scene.id)();
    if (!window)
        return nullptr;
    // A parentless widget becomes its own top-level window and is no longer deleted along with its
    // former parent.
    if (window->parentWidget())
        window->setParent(nullptr);
    window->setWindowFlag(Qt::Window, true);
    window->setProperty(windowIdProperty, scene.id);
    if (window->objectName().isEmpty())
        window->setObjectName(scene.id);
    window->setWindowTitle(scene.title);
    FixedWindowSize::apply(window, scene.size);
    window->setAttribute(Qt::WA_DeleteOnClose);

    m_windows.insert(scene.id, window);
    const QString id = scene.id;
    // A window announces its destruction before its guards are cleared, so compare by address.
    connect(window, &QObject::destroyed, this, [this, id](QObject *gone) {
        const QPointer<QWidget> current = m_windows.value(id);
        // Another window opened later under the same id has a different address, so its entry is
        // kept when the older window's destruction arrives.
        if (current.isNull() || static_cast<QObject *>(current.data()) == gone) {
            m_windows.remove(id);
            Q_EMIT windowClosed(id);
        }
    });
    return window;
}
