/*
 * Support for settings-window tests. SettingsFixture wires an AppState to fake platform services,
 * a permissions manager and a history store, and builds SettingsView instances whose platform
 * hands out fakes. ScriptedSaveDialog keeps the export's save question pending until the test
 * answers it. UrlRecorder catches desktop URL openings. Members are built in declaration order:
 * cleanStart comes first so the stored settings and the history file are removed before any later
 * member exists, and each shared fake is declared above the manager that takes it.
 */
#pragma once

#include "app/AppState.h"
#include "historywindow/SaveLocationDialog.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/desktopsettings/FakeDesktopSettings.h"
#include "platform/filemanager/FakeFileManager.h"
#include "platform/inputtrust/FakeInputControlTrust.h"
#include "platform/loginitem/FakeLoginItem.h"
#include "platform/microphone/FakeMicrophoneAccess.h"
#include "platform/settings/SettingsStore.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/history/HistoryStore.h"
#include "services/permissions/PermissionsManager.h"
#include "settings/SettingsPlatform.h"
#include "settings/SettingsView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

// Answers the export's question when the test says so.
class ScriptedSaveDialog : public SaveLocationDialog
{
public:
    void ask(QWidget *, const QString &suggestedName, Completion done) override
    {
        suggestedNames << suggestedName;
        // Only the latest completion is kept, so a second ask before an answer replaces the first.
        m_pending = std::move(done);
    }
    bool waiting() const { return bool(m_pending); }
    void answer(std::optional<QString> path)
    {
        // The completion is moved out and cleared before it runs. waiting() is then false inside
        // the callback, and a completion that asks again stores its new question without it being
        // wiped afterwards.
        auto done = std::move(m_pending);
        m_pending = nullptr;
        done(std::move(path));
    }

    QStringList suggestedNames;

private:
    Completion m_pending;
};

// Records the URLs handed to the desktop instead of opening them.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    UrlRecorder()
    {
        // Sends QDesktopServices::openUrl for these schemes to this object's "open" method by
        // name, which is why open is Q_INVOKABLE.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // Removes the handlers so no later openUrl reaches a destroyed recorder.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Q_INVOKABLE void open(const QUrl &url) { opened << url; }

    QList<QUrl> opened;
};

// An application state with fake platform services, a permission manager and a history store,
// and a settings platform of test doubles.
struct SettingsFixture
{
    SettingsFixture()
    {
        appState.setPermissionsManager(permissions);
        appState.setHistoryStore(history);
    }

    SettingsPlatform platform()
    {
        SettingsPlatform result;
        result.loginItem = loginItem;
        result.desktopSettings = desktop;
        // The caller owns each dialog the factory makes. saveDialog keeps a raw pointer to the
        // most recent one, which is valid only while its owner keeps it.
        result.saveLocationDialog = [this]() -> std::unique_ptr<SaveLocationDialog> {
            auto dialog = std::make_unique<ScriptedSaveDialog>();
            saveDialog = dialog.get();
            return dialog;
        };
        return result;
    }

    std::unique_ptr<SettingsView> view(SettingsTab tab = SettingsTab::general, bool collapsed = false)
    {
        // Each view gets its own platform(), and so its own save-dialog factory bound to this
        // fixture.
        return std::make_unique<SettingsView>(appState, platform(), tab, collapsed);
    }

    // The default createdAt is taken from the real UTC clock at each call, not from the manual
    // clock.
    void addRecord(const QString &text, Language language = Language::english, double duration = 1.25,
        QDateTime createdAt = QDateTime::currentDateTimeUtc())
    {
        history->addRecord(TranscriptionRecord::make(text, language, createdAt, duration, QStringLiteral("Standard")));
    }

    // Each fixture starts with no settings and no history file.
    struct CleanStart
    {
        CleanStart()
        {
            SettingsStore::clear();
            // The value of historyFileURL() is passed to QFile::remove as a file path.
            QFile::remove(HistoryStore::historyFileURL());
        }
    } cleanStart;
    ManualClock clock;
    ScopedClock scopedClock {clock};
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState appState {taskbar, inputs};
    std::shared_ptr<FakeMicrophoneAccess> microphone = std::make_shared<FakeMicrophoneAccess>();
    std::shared_ptr<FakeInputControlTrust> trust = std::make_shared<FakeInputControlTrust>();
    std::shared_ptr<FakeDesktopSettings> desktop = std::make_shared<FakeDesktopSettings>();
    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();
    // The permissions manager shares the desktop fake that platform() gives the view, so a test
    // can drive both through one object.
    std::shared_ptr<PermissionsManager> permissions
        = std::make_shared<PermissionsManager>(PermissionsManager::Platform {microphone, trust, desktop, files});
    std::shared_ptr<HistoryStore> history = std::make_shared<HistoryStore>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    ScriptedSaveDialog *saveDialog = nullptr;
};

// Where the screenshots go.
inline QString screenshotPath(const QString &name)
{
    // QUILLVANE_SCREENSHOT_DIR must be a string-literal macro to join with "/settings". mkpath
    // creates the folder if it is missing, and a name "general" yields ".../settings/general.png".
    const QString folder = QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/settings");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}
