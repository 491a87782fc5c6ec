#include "TestMain.h"

#include "SettingsFixture.h"
#include "TestSoundServer.h"

#include "platform/microphone/PulseMicrophoneAccess.h"
#include "settings/widgets/PermissionRow.h"
#include "settings/widgets/SettingsCapsuleButton.h"

#include <QAbstractButton>
#include <QScopeGuard>

// The Permissions page over the session's real sound server. Alone in its process: the page is
// the first to talk to the server, as at a launch.
class TestSettingsLiveMicrophone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Launched while the sound server hangs, the page first knows no microphone; it shows the
    // microphone as soon as the server answers.
    void pageFollowsASoundServerThatAnswersLate()
    {
        QUILLVANE_REQUIRE(SessionFeature::soundServer);
        const auto resume = qScopeGuard([] { TestSoundServer::resume(); });
        QVERIFY(TestSoundServer::pause());
        SettingsFixture f;
        f.appState.setPermissionsManager(std::make_shared<PermissionsManager>(
            PermissionsManager::Platform {std::make_shared<PulseMicrophoneAccess>(), f.trust, f.desktop, f.files}));
        auto view = f.view(SettingsTab::permissions);
        view->show();
        auto *microphone
            = view->currentTabView()->findChild<PermissionRow *>(QStringLiteral("MicrophonePermissionRow"));
        QVERIFY(microphone);
        QVERIFY(!microphone->granted());
        QVERIFY(microphone->actionButton()->isVisible());

        QVERIFY(TestSoundServer::resume());
        QTRY_VERIFY_WITH_TIMEOUT(microphone->granted(), 15000);
        QVERIFY(!microphone->actionButton()->isVisible());
    }
};

QUILLVANE_TEST_MAIN(TestSettingsLiveMicrophone)
#include "test_settings_live_microphone.moc"
