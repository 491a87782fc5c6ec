/*
 * Runs the permission backends against a live session: an X display, a sound server driven through
 * pactl and TestSoundServer, and the session D-Bus. Each test first demands the session feature it
 * needs through QUILLVANE_REQUIRE. The microphone tests count change callbacks and wait with QTRY
 * timeouts, because the sound server answers asynchronously. FileManagerService and UrlCatcher
 * record the calls they receive, so both reveal paths can be observed: ShowItems over D-Bus while
 * the file manager name is owned, and QDesktopServices opening the folder while it is not.
 */
#include "TestMain.h"
#include "TestSoundServer.h"

#include "platform/audioinputs/PulseAudioInputList.h"
#include "platform/filemanager/DBusFileManager.h"
#include "platform/inputtrust/X11InputControlTrust.h"
#include "platform/microphone/PulseMicrophoneAccess.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

// Stands in for the desktop's file manager on the session bus.
class FileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // URIs from every ShowItems call, in arrival order, so the test can compare exactly what was
    // asked to be shown.
    QStringList shownUris;

public Q_SLOTS:
    // Exported with ExportAllSlots under the interface in Q_CLASSINFO; the slot's name and
    // argument types form the D-Bus method that callers reach.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        // Appends rather than replaces, so a second call would show up as extra entries.
        shownUris += uris;
    }
};

// Receives the URLs that the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL passed to open; the test counts these to see whether a fallback open happened.
    QList<QUrl> opened;

public Q_SLOTS:
    // Registered by the name "open" through QDesktopServices::setUrlHandler, so it has to remain a
    // slot with this signature.
    void open(const QUrl &url) { opened << url; }
};

class TestPermissionBackendsSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputControlIsTrustedOnAnXDisplayWithXTest()
    {
        QUILLVANE_REQUIRE(SessionFeature::display);
        QVERIFY(X11InputControlTrust().isTrusted());
    }

    void theMicrophoneIsAuthorizedWhenTheSoundServerHasAnInput()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        PulseMicrophoneAccess microphone;
        // A request waits for the sound server's first answer; reading the state never does.
        QVERIFY(QCoro::waitFor(microphone.requestAccess()));
        QVERIFY(microphone.isAuthorized());
    }

    // A second microphone plugged in and pulled out again, as the sound server reports it.
    void theMicrophoneAnnouncesInputsThatComeAndGo()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        PulseMicrophoneAccess microphone;
        int announced = 0;
        microphone.setChangeHandler([&announced] { ++announced; });
        // Waits up to 10 s, because the first state arrives only after the sound server answers.
        QTRY_VERIFY_WITH_TIMEOUT(microphone.isAuthorized(), 10000);
        // Builds a fresh PulseAudioInputList on each call, so the result reflects the sound
        // server's current sources.
        const auto listed = [] {
            for (const AudioInput &input : PulseAudioInputList().inputs()) {
                if (input.id.contains(QLatin1String("quillvane_plugged_mic")))
                    return true;
            }
            return false;
        };
        // The plugged source must be absent beforehand, or its later appearance would prove
        // nothing.
        QVERIFY(!listed());

        // Runs pactl to completion and returns its trimmed output; for load-module this output is
        // the module index that unload-module needs later.
        const auto pactl = [](const QStringList &arguments) {
            QProcess process;
            process.start(QStringLiteral("pactl"), arguments);
            process.waitForFinished(10000);
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        };
        // A null sink provides a monitor source; remapping that monitor creates a standalone
        // source whose id contains quillvane_plugged_mic, which listed() searches for.
        const QString sink = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
            QStringLiteral("sink_name=quillvane_plugged")});
        const QString source = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
            QStringLiteral("master=quillvane_plugged.monitor"), QStringLiteral("source_name=quillvane_plugged_mic")});
        // If a check fails first, the guard still unloads the source before the sink that it
        // remaps.
        auto unload = qScopeGuard([&] {
            pactl({QStringLiteral("unload-module"), source});
            pactl({QStringLiteral("unload-module"), sink});
        });
        // An empty output means pactl loaded nothing, which leaves no index to unload.
        QVERIFY(!sink.isEmpty() && !source.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 5000);
        QTRY_VERIFY(announced > 0);

        // Reset so that the second wait counts only notifications caused by the removal.
        announced = 0;
        // Dismissed so the guard does not unload the same modules a second time.
        unload.dismiss();
        pactl({QStringLiteral("unload-module"), source});
        pactl({QStringLiteral("unload-module"), sink});
        QTRY_VERIFY_WITH_TIMEOUT(!listed(), 5000);
        QTRY_VERIFY(announced > 0);
        // The session's own microphone is still there.
        QVERIFY(microphone.isAuthorized());
    }

    // The sound server goes away for longer than a quick restart, or starts after the
    // application: the microphone is reported missing meanwhile and found again once the server
    // is back, without restarting the application.
    void theMicrophoneComesBackWithTheSoundServer()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        // Restarts the sound server even if a later check fails, so the following tests find it
        // running.
        const auto restart = qScopeGuard([] { TestSoundServer::start(); });
        PulseMicrophoneAccess microphone;
        int announced = 0;
        microphone.setChangeHandler([&announced] { ++announced; });
        QTRY_VERIFY_WITH_TIMEOUT(microphone.isAuthorized(), 10000);

        QVERIFY(TestSoundServer::kill());
        QTRY_VERIFY_WITH_TIMEOUT(!microphone.isAuthorized(), 10000);
        QTRY_VERIFY(announced > 0);
        // With the server gone, the input list must be empty.
        QVERIFY(PulseAudioInputList().inputs().isEmpty());
        QTest::qWait(3000);

        announced = 0;
        QVERIFY(TestSoundServer::start());
        QTRY_VERIFY_WITH_TIMEOUT(microphone.isAuthorized(), 10000);
        QTRY_VERIFY(announced > 0);
        // A new request after recovery must succeed too, and the session's own quillvane_mic
        // source must be listed again.
        QVERIFY(QCoro::waitFor(microphone.requestAccess()));
        const QList<AudioInput> inputs = PulseAudioInputList().inputs();
        QVERIFY(std::any_of(inputs.cbegin(), inputs.cend(),
            [](const AudioInput &input) { return input.id == QLatin1String("quillvane_mic"); }));
    }

    // The fallback is tested first, because once the test registers the file manager name the
    // D-Bus path would be taken instead.
    void revealAsksTheFileManagerOrOpensTheFolder()
    {
        QUILLVANE_REQUIRE(SessionFeature::display);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus");
        QTemporaryDir folder;
        // The space in the name checks that the path is percent-encoded in the URI sent over
        // D-Bus.
        const QString file = folder.filePath(QStringLiteral("Quillvane App"));
        UrlCatcher catcher;
        // Routes file URLs to catcher instead of a real application; the guard removes the handler
        // so later tests are unaffected.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });

        // Nobody owns the file manager's name: the folder opens instead.
        QVERIFY(!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")));
        DBusFileManager().revealItem(file, {});
        // The fallback opens the containing folder, not the file itself.
        QTRY_COMPARE(catcher.opened, QList<QUrl> {QUrl::fromLocalFile(folder.path())});

        FileManagerService service;
        // The object is exported before the name is taken, so a call that arrives as soon as the
        // name is visible finds a receiver.
        QVERIFY(bus.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), &service, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        const auto unregister = qScopeGuard([&bus] {
            bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        });
        DBusFileManager().revealItem(file, {});
        // Exactly one URI is expected: the file's URL in FullyEncoded form, with the space written
        // as %20.
        QTRY_COMPARE(service.shownUris, QStringList {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        // The count stays at one, so no extra folder open happened once the service was present.
        QCOMPARE(catcher.opened.size(), 1);
    }
};

QUILLVANE_TEST_MAIN(TestPermissionBackendsSession)
#include "test_permission_backends_session.moc"
