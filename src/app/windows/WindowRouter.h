#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The application's windows by id: at most one top-level window per id, made on demand by the
// id's factory, with the id's title and fixed size. Opening an id whose window is open brings
// that window to the front instead. A closed window is destroyed; the next opening makes a
// new one.
class WindowRouter : public QObject
{
    Q_OBJECT

public:
    static constexpr auto settingsId = "settings";
    static constexpr auto historyId = "history";
    static constexpr auto onboardingId = "onboarding";
    // Dynamic property that carries a routed window's id.
    static constexpr auto windowIdProperty = "windowId";

    struct Scene
    {
        QString id;
        QString title;
        QSize size;
    };
    // The windows the application has, in declaration order.
    static const QList<Scene> &scenes();
    static std::optional<Scene> scene(const QString &id);

    // Makes the content of a new window; the router takes ownership.
    using Factory = std::function<QWidget *()>;

    explicit WindowRouter(QObject *parent = nullptr);
    ~WindowRouter() override;

    // False for an id that is none of the scenes.
    bool registerFactory(const QString &id, Factory factory);

    // Opens the window `id`, or brings its open window to the front. The window; nullptr when
    // the id is unknown or has no factory, or the factory made nothing.
    QWidget *openWindow(const QString &id);

    // The open window of `id`, or nullptr.
    QWidget *window(const QString &id) const;

Q_SIGNALS:
    void windowOpened(const QString &id);
    void windowClosed(const QString &id);

private:
    QWidget *createWindow(const Scene &scene);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
};
