/*
 * Builds, for each test, an AppState wired to fake platform services and a manual clock, so the
 * wizard and its steps run without real devices or network. The fakes are shared pointers, so a
 * test can change their fields after the services hold them. installServices, or either of its
 * halves, must run before permissions() or engine() dereference the state's services. makeView
 * switches wizard motion off before it builds the view.
 */
#pragma once

#include "app/AppState.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/widgets/WizardMotion.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/desktopsettings/FakeDesktopSettings.h"
#include "platform/filemanager/FakeFileManager.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/loginitem/FakeLoginItem.h"
#include "platform/microphone/FakeMicrophoneAccess.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/permissions/PermissionsManager.h"
#include "services/transcription/TranscriptionEngine.h"

#include "platform/paths/Paths.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>

#include <memory>

// The application state with fake-backed services and a manual clock, as the wizard sees them
// after the application's setup.
struct OnboardingFixture
{
    // Every test starts from a first run: no settings, no model on disk.
    static void resetFirstRun()
    {
        SettingsStore::clear();
        QDir(Paths::documentsFolder() + QStringLiteral("/huggingface")).removeRecursively();
    }

    ManualClock clock;
    // Members are built in declaration order, so the clock exists before ScopedClock is given it.
    ScopedClock scopedClock {clock};
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    // AppState takes taskbar and inputs, which are declared above it so they are built before it
    // and destroyed after it.
    AppState state {taskbar, inputs};
    // Held here as well as in the services, so tests can set answers such as authorized or trusted
    // at any time.
    std::shared_ptr<FakeMicrophoneAccess> microphone = std::make_shared<FakeMicrophoneAccess>();
    std::shared_ptr<FakeInputControlTrust> trust = std::make_shared<FakeInputControlTrust>();
    std::shared_ptr<FakeDesktopSettings> desktopSettings = std::make_shared<FakeDesktopSettings>();
    std::shared_ptr<FakeSpeechEngine> speech = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<FakeModelHub> hub = std::make_shared<FakeModelHub>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();

    // Hands a permission manager and an engine to the state (as the one-time setup does).
    void installServices()
    {
        installPermissions();
        installEngine();
    }

    void installPermissions()
    {
        state.setPermissionsManager(std::make_shared<PermissionsManager>(
            PermissionsManager::Platform {microphone, trust, desktopSettings, std::make_shared<FakeFileManager>()}));
    }

    void installEngine() { state.setTranscriptionEngine(std::make_shared<TranscriptionEngine>(speech, hub)); }

    // Dereferences without a check: call only after installPermissions, or after installEngine for
    // engine().
    PermissionsManager &permissions() { return *state.permissionsManager(); }
    TranscriptionEngine &engine() { return *state.transcriptionEngine(); }

    std::unique_ptr<OnboardingView> makeView()
    {
        // Motion is switched off globally; tests that switch it on restore it with a scope guard.
        WizardMotion::setEnabled(false);
        auto view = std::make_unique<OnboardingView>(state, loginItem);
        return view;
    }
};
