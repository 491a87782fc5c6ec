/*
 * Tests LinuxDesktopSettings in two ways. The data-driven test checks which command each set of
 * XDG desktop names puts first for the accessibility page and for general settings. It also checks
 * that only an unrecognised desktop gets more than one accessibility candidate. The second test
 * puts an empty temporary folder alone on PATH and sets the desktop to KDE, so both opens must
 * fail. It then installs a shell script for systemsettings and checks that the script is run with
 * kcm_access, and that FloatingWindows lowers the active floating window but not the no-focus
 * overlay until floatAgain is called.
 */
#include "TestMain.h"

#include "platform/desktopsettings/LinuxDesktopSettings.h"
#include "platform/floating/FloatingWindows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

namespace {

// Installs a stand-in for `program` on PATH that writes its arguments to `<program>.called`.
void installStub(const QString &folder, const QString &program)
{
    // The script goes into the folder that the test puts alone on PATH, so a lookup by bare
    // program name finds it; the .called file lets the test read the arguments once the script has
    // run.
    QFile stub(folder + QLatin1Char('/') + program);
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // For a call "systemsettings kcm_access", echo "$@" leaves the line "kcm_access" in
    // folder/systemsettings.called.
    stub.write(QStringLiteral("#!/bin/sh\necho \"$@\" > \"%1/%2.called\"\n").arg(folder, program).toUtf8());
    stub.close();
    // Without the owner execute bit the script could not be started, and the open would be
    // expected to fail.
    QVERIFY(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));
}

// The script runs in its own process and may finish after the open returns, so this polls for up
// to 5000 ms for a non-empty file; on timeout it returns "<not started>" so a failed compare shows
// a readable value.
QString calledWith(const QString &folder, const QString &program)
{
    QFile called(folder + QLatin1Char('/') + program + QStringLiteral(".called"));
    if (!QTest::qWaitFor([&] { return called.exists() && called.size() > 0; }, 5000)
        || !called.open(QIODevice::ReadOnly))
        return QStringLiteral("<not started>");
    // trimmed drops the newline that echo appends.
    return QString::fromUtf8(called.readAll()).trimmed();
}

} // namespace

class TestDesktopSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The GNOME row lists "ubuntu" before "GNOME", so a known name must be matched even when it is
    // not the first entry.
    void commandsFollowTheDesktop_data()
    {
        QTest::addColumn<QStringList>("desktops");
        QTest::addColumn<QStringList>("firstAccessibility");
        QTest::addColumn<QStringList>("firstSettings");
        QTest::newRow("GNOME") << QStringList {QStringLiteral("ubuntu"), QStringLiteral("GNOME")}
                               << QStringList {QStringLiteral("gnome-control-center"),
                                      QStringLiteral("universal-access")}
                               << QStringList {QStringLiteral("gnome-control-center")};
        QTest::newRow("KDE") << QStringList {QStringLiteral("KDE")}
                             << QStringList {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")}
                             << QStringList {QStringLiteral("systemsettings")};
        QTest::newRow("Xfce") << QStringList {QStringLiteral("XFCE")}
                              << QStringList {QStringLiteral("xfce4-accessibility-settings")}
                              << QStringList {QStringLiteral("xfce4-settings-manager")};
        // An unrecognised name must get the GNOME commands first.
        QTest::newRow("unknown desktop tries all")
            << QStringList {QStringLiteral("JWM")}
            << QStringList {QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")}
            << QStringList {QStringLiteral("gnome-control-center")};
    }

    void commandsFollowTheDesktop()
    {
        QFETCH(QStringList, desktops);
        QFETCH(QStringList, firstAccessibility);
        QFETCH(QStringList, firstSettings);
        // value(0) yields an empty list when no command comes back, so an empty result fails the
        // compare instead of reading out of range.
        const auto accessibility = LinuxDesktopSettings::accessibilityCommands(desktops);
        QCOMPARE(accessibility.value(0), firstAccessibility);
        QCOMPARE(LinuxDesktopSettings::settingsCommands(desktops).value(0), firstSettings);
        // Together with the non-empty first entry, this means each known desktop yields exactly
        // one accessibility command and only the "JWM" row yields several.
        QCOMPARE(accessibility.size() > 1, desktops == QStringList {QStringLiteral("JWM")});
    }

    void startsTheInstalledTool()
    {
        QTemporaryDir bin;
        // The values are saved before any change, so the guard restores them even when a QVERIFY
        // returns early.
        const QByteArray savedPath = qgetenv("PATH");
        const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", savedPath);
            qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
        });
        // No real settings tool can be found until a script is installed here.
        qputenv("PATH", bin.path().toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");

        // A floating window the tool was asked from, and an overlay that never takes the focus.
        QWidget overlay(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        overlay.show();
        QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        window.show();
        // Waiting for activation makes window the focused floating window, unlike the overlay,
        // which cannot take focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        LinuxDesktopSettings settings;
        // With nothing on PATH, both opens report failure and the window keeps floating.
        QVERIFY(!settings.openAccessibilitySettings());
        QVERIFY(!settings.openSettings());
        QVERIFY(FloatingWindows::keepsAbove(&window));

        installStub(bin.path(), QStringLiteral("systemsettings"));
        // The open succeeds once systemsettings exists, and kcm_access must be the script's only
        // argument.
        QVERIFY(settings.openAccessibilitySettings());
        QCOMPARE(calledWith(bin.path(), QStringLiteral("systemsettings")), QStringLiteral("kcm_access"));
        // The window makes room for the tool's window; the overlay keeps floating.
        QVERIFY(!FloatingWindows::keepsAbove(&window));
        // The native window's flags are checked as well, so the hint must reach the platform
        // window and not only what keepsAbove reports.
        QVERIFY(!window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(FloatingWindows::keepsAbove(&overlay));
        // floatAgain must bring back both the keepsAbove state and the native stay-on-top flag.
        FloatingWindows::floatAgain(&window);
        QVERIFY(FloatingWindows::keepsAbove(&window));
        QVERIFY(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    }
};

QUILLVANE_TEST_MAIN(TestDesktopSettings)
#include "test_desktop_settings.moc"
