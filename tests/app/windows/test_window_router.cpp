/*
 * Tests WindowRouter, which opens the settings, history and onboarding windows by id through
 * registered factories. It keeps at most one live window per id, raises an open window instead of
 * making a second, forgets a window as soon as it closes and destroys its windows along with
 * itself. RouterFixture registers a counting factory for every scene, so each test can tell a new
 * window from a reused one. The file also covers OnboardingLauncher, which turns AppNotifier
 * requests into openWindow calls; findSettingsWindow, which picks the settings window out of a
 * list by title, id or object name; and showSettingsWindow, which floats an open settings window
 * or else asks for one through the notifier.
 */
#include "TestMain.h"

#include "app/windows/AppNotifier.h"
#include "app/windows/OnboardingLauncher.h"
#include "app/windows/SettingsWindowFinder.h"
#include "app/windows/WindowLevel.h"
#include "app/windows/WindowRouter.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

namespace {

// A router with a counting factory for each of the three windows.
struct RouterFixture
{
    WindowRouter router;
    // How many times each id's factory has run, which is the count of windows made for that id.
    QHash<QString, int> made;

    // The factories capture this, so the fixture must stay where it was built for as long as the
    // router may call them.
    RouterFixture()
    {
        for (const auto &scene : WindowRouter::scenes()) {
            // The id is copied out of the scene, so the lambda holds its own string instead of a
            // reference into the loop.
            const QString id = scene.id;
            router.registerFactory(id, [this, id] {
                ++made[id];
                return new QLabel(QStringLiteral("content of %1").arg(id));
            });
        }
    }
};

// qWaitFor processes events while it polls, which lets a deferred deletion run; the QPointer turns
// null once the widget is destroyed. Gives up after 5000 ms.
bool isDeletedSoon(QPointer<QWidget> &window)
{
    return QTest::qWaitFor([&window] { return window.isNull(); }, 5000);
}

} // namespace

class TestWindowRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsHaveTheirTitleAndFixedSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("settings") << "settings"
                                  << "Quillvane Settings" << QSize(700, 540);
        QTest::newRow("history") << "history"
                                 << "Transcription History" << QSize(480, 500);
        QTest::newRow("onboarding") << "onboarding"
                                    << "Welcome to Quillvane" << QSize(520, 540);
    }

    void windowsHaveTheirTitleAndFixedSize()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        RouterFixture fixture;
        // The factory returns a plain QLabel; openWindow itself gives it its title and size and
        // shows it as a top-level window.
        QWidget *window = fixture.router.openWindow(id);
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->size(), size);
        // Fixed once the window manager has the window (see FixedWindowSize).
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(window->minimumSize(), size);
        QTRY_COMPARE(window->maximumSize(), size);
        // The router tags each window with its id in this property, which findSettingsWindow later
        // reads.
        QCOMPARE(window->property(WindowRouter::windowIdProperty).toString(), id);
        QCOMPARE(fixture.router.window(id), window);
    }

    void openingAnOpenWindowRaisesItInsteadOfMakingASecond()
    {
        RouterFixture fixture;
        QSignalSpy opened(&fixture.router, &WindowRouter::windowOpened);
        QWidget *history = fixture.router.openWindow(QStringLiteral("history"));
        QWidget *settings = fixture.router.openWindow(QStringLiteral("settings"));
        // Opening an id that is already open returns the same widget, and windowOpened fires only
        // for windows that were actually made, so the spy counts 2, not 4.
        QCOMPARE(fixture.router.openWindow(QStringLiteral("history")), history);
        QCOMPARE(fixture.router.openWindow(QStringLiteral("settings")), settings);
        QCOMPARE(fixture.made.value(QStringLiteral("history")), 1);
        QCOMPARE(fixture.made.value(QStringLiteral("settings")), 1);
        QCOMPARE(opened.size(), 2);
    }

    void aClosedWindowIsDestroyedAndMadeAnew()
    {
        RouterFixture fixture;
        QSignalSpy closed(&fixture.router, &WindowRouter::windowClosed);
        QPointer<QWidget> first = fixture.router.openWindow(QStringLiteral("onboarding"));
        QVERIFY(first->close());
        // The router forgets the window as soon as it closes, before the deferred deletion has
        // destroyed it.
        QVERIFY(!fixture.router.window(QStringLiteral("onboarding")));
        QVERIFY(isDeletedSoon(first));
        QCOMPARE(closed.size(), 1);

        QWidget *second = fixture.router.openWindow(QStringLiteral("onboarding"));
        QVERIFY(second && second->isVisible());
        QCOMPARE(fixture.made.value(QStringLiteral("onboarding")), 2);
    }

    void reopeningBeforeTheClosedWindowIsGoneGivesALiveWindow()
    {
        // Close and open in one go, before the closed window's deferred deletion has run.
        RouterFixture fixture;
        QPointer<QWidget> first = fixture.router.openWindow(QStringLiteral("settings"));
        first->close();
        QPointer<QWidget> second = fixture.router.openWindow(QStringLiteral("settings"));
        // A new window is made even though the old one still exists; once the old one is
        // destroyed, the router must still map the id to the new one.
        QVERIFY(second != first);
        QVERIFY(isDeletedSoon(first));
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(fixture.router.window(QStringLiteral("settings")), second.data());
        QCOMPARE(fixture.router.openWindow(QStringLiteral("settings")), second.data());
    }

    void unknownIdsAndMissingFactoriesOpenNothing()
    {
        WindowRouter router;
        // "main" is not one of the router's scenes, so registering it fails; the scene ids are
        // accepted.
        QVERIFY(!router.registerFactory(QStringLiteral("main"), [] { return new QWidget; }));
        QVERIFY(!router.openWindow(QStringLiteral("main")));
        QVERIFY(!router.openWindow(QStringLiteral("history"))); // no factory registered
        QVERIFY(router.registerFactory(QStringLiteral("history"), [] { return nullptr; }));
        // A factory that returns nullptr opens nothing, and openWindow returns null.
        QVERIFY(!router.openWindow(QStringLiteral("history")));
    }

    void routerTakesItsWindowsAlong()
    {
        QPointer<QWidget> window;
        {
            RouterFixture fixture;
            window = fixture.router.openWindow(QStringLiteral("history"));
            QVERIFY(window);
        }
        // The window is gone right after the fixture's scope ends, without any event processing,
        // so the router destroys its windows directly.
        QVERIFY(window.isNull());
    }

    void launcherOpensWindowsOnNotifications()
    {
        RouterFixture fixture;
        AppNotifier notifier;
        OnboardingLauncher launcher(notifier, fixture.router);
        // Each post opens the matching window before it returns, as the checks follow with no
        // event processing in between.
        notifier.postOpenOnboarding();
        QVERIFY(fixture.router.window(QStringLiteral("onboarding")));
        QVERIFY(!fixture.router.window(QStringLiteral("settings")));
        notifier.postOpenSettings();
        QVERIFY(fixture.router.window(QStringLiteral("settings")));
        notifier.postOpenSettings();
        // A second settings request reuses the open window.
        QCOMPARE(fixture.made.value(QStringLiteral("settings")), 1);
    }

    void settingsWindowMatching_data()
    {
        // Each window as "title|id"; the index of the chosen window, -1 for none.
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<int>("chosen");
        QTest::newRow("title") << QStringList {"Transcription History|history", "Quillvane Settings|other"} << 1;
        QTest::newRow("title substring") << QStringList {"AdvancedSettingsPane|x"} << 0;
        // Matching on the title is case-sensitive: "settings" and "SETTINGS" do not match.
        QTest::newRow("title is case-sensitive") << QStringList {"Quillvane settings|x", "SETTINGS|y"} << -1;
        QTest::newRow("id") << QStringList {"Welcome to Quillvane|onboarding", "Preferences|settings"} << 1;
        // The id has to equal "settings" exactly: different case, a suffix or a leading space do
        // not match.
        QTest::newRow("id is exact") << QStringList {"a|Settings", "b|settings2", "c| settings"} << -1;
        QTest::newRow("first window that matches either way")
            << QStringList {"History|settings", "Quillvane Settings|other"} << 0;
        // Windows are checked in list order, and the first that matches by title or by id wins,
        // even when a later one has the exact id.
        QTest::newRow("title beats a later id") << QStringList {"My Settings|x", "Other|settings"} << 0;
        QTest::newRow("none") << QStringList {"Transcription History|history"} << -1;
    }

    void settingsWindowMatching()
    {
        QFETCH(QStringList, windows);
        QFETCH(int, chosen);
        std::vector<std::unique_ptr<QWidget>> owned;
        QList<QWidget *> list;
        for (const QString &spec : windows) {
            auto window = std::make_unique<QWidget>();
            // Text before the first '|' becomes the title, text after it the id property.
            window->setWindowTitle(spec.section(QLatin1Char('|'), 0, 0));
            window->setProperty(WindowRouter::windowIdProperty, spec.section(QLatin1Char('|'), 1));
            list.append(window.get());
            // owned keeps the widgets alive until the test ends, while list holds the raw pointers
            // findSettingsWindow works on.
            owned.push_back(std::move(window));
        }
        QCOMPARE(findSettingsWindow(list), chosen < 0 ? nullptr : list.at(chosen));

        // Without a window id property, the object name is the identifier.
        QWidget named;
        named.setObjectName(QStringLiteral("settings"));
        QCOMPARE(findSettingsWindow({&named}), &named);
    }

    void showSettingsWindowOpensOrFloatsTheWindow()
    {
        RouterFixture fixture;
        AppNotifier notifier;
        OnboardingLauncher launcher(notifier, fixture.router);
        QSignalSpy asked(&notifier, &AppNotifier::openSettingsRequested);
        fixture.router.openWindow(QStringLiteral("history"));

        // None open: asked for through the notifier, which opens it.
        showSettingsWindow(notifier);
        QCOMPARE(asked.size(), 1);
        QWidget *settings = fixture.router.window(QStringLiteral("settings"));
        QVERIFY(settings);
        QVERIFY(!isFloating(settings));

        // Open: found among the application's windows, floated and kept open; no second one.
        QVERIFY(applicationWindows().contains(settings));
        // With the window open, no request is sent; the same window is floated and stays visible.
        showSettingsWindow(notifier);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(fixture.router.window(QStringLiteral("settings")), settings);
        QVERIFY(isFloating(settings));
        QVERIFY(settings->isVisible());
        QCOMPARE(fixture.made.value(QStringLiteral("settings")), 1);

        // Closed: asked for again, and a new window opens.
        settings->close();
        // Once closed, the window can no longer be found, so the notifier is asked again and the
        // factory runs a second time.
        showSettingsWindow(notifier);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(fixture.made.value(QStringLiteral("settings")), 2);
    }

    void raisingMakesTheWindowActiveAgain()
    {
        // Window activation needs a window manager; without one the test is skipped.
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        RouterFixture fixture;
        QWidget *settings = fixture.router.openWindow(QStringLiteral("settings"));
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QWidget *history = fixture.router.openWindow(QStringLiteral("history"));
        QVERIFY(QTest::qWaitForWindowActive(history));
        // Reopening the settings window raises it, and it must become the active window again.
        QCOMPARE(fixture.router.openWindow(QStringLiteral("settings")), settings);
        QTRY_COMPARE(QApplication::activeWindow(), settings);
    }
};

QUILLVANE_TEST_MAIN(TestWindowRouter)
#include "test_window_router.moc"
