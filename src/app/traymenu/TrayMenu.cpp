#include "TrayMenu.h"

#include "app/AppState.h"
#include "platform/icons/ThemeIcons.h"
#include "services/shortcuts/ShortcutKeySequence.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>

namespace {

QIcon themeIcon(const QString &name)
{
    return ThemeIcons::themed(name);
}

} // namespace

TrayMenu::TrayMenu(AppState &appState, Actions actions, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
{
    build();
    for (auto signal : {&AppState::isRecordingChanged, &AppState::isModelLoadingChanged,
             &AppState::isTranscribingChanged, &AppState::selectedLanguageChanged})
        connect(&m_appState, signal, this, &TrayMenu::refresh);
    connect(&m_appState, &AppState::transcriptionEngineChanged, this, &TrayMenu::followEngine);
    followEngine();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::setRecordShortcut(const AppShortcut &startShortcut)
{
    m_record->setShortcut(shortcutKeySequence(startShortcut));
}

void TrayMenu::build()
{
    m_status = m_menu.addAction(QString());
    m_status->setEnabled(false);
    m_menu.addSeparator();

    m_record = m_menu.addAction(QString());
    // Shown in the menu only: the global start shortcut is the one that works everywhere.
    m_record->setShortcutContext(Qt::WidgetShortcut);
    setRecordShortcut(AppShortcut::defaultStart);
    connect(m_record, &QAction::triggered, this, [this] {
        // Read at the moment of the click, not when the label was chosen.
        if (m_appState.isRecording()) {
            if (m_actions.stopRecording)
                m_actions.stopRecording();
        } else if (m_actions.startRecording) {
            m_actions.startRecording();
        }
    });
    m_menu.addSeparator();

    m_languageMenu = m_menu.addMenu(themeIcon(QStringLiteral("globe")), QString());
    m_languages = new QActionGroup(m_languageMenu);
    m_languages->setExclusive(true);
    for (Language language : allCases<Language>()) {
        QAction *item = m_languageMenu->addAction(languageTitle(language));
        item->setCheckable(true);
        item->setData(rawValue(language));
        m_languages->addAction(item);
        connect(item, &QAction::triggered, this, [this, language] { m_appState.setSelectedLanguage(language); });
    }
    m_warning = m_menu.addAction(
        themeIcon(QStringLiteral("dialog-warning")), QStringLiteral("Model is English-only — switch model"));
    m_warning->setEnabled(false);
    m_menu.addSeparator();

    QAction *settings = m_menu.addAction(themeIcon(QStringLiteral("configure")), QStringLiteral("Settings"));
    connect(settings, &QAction::triggered, this, [this] {
        if (m_actions.openWindow)
            m_actions.openWindow(QStringLiteral("settings"));
    });
    QAction *history = m_menu.addAction(themeIcon(QStringLiteral("view-history")), QStringLiteral("History"));
    connect(history, &QAction::triggered, this, [this] {
        if (m_actions.openWindow)
            m_actions.openWindow(QStringLiteral("history"));
    });
    m_menu.addSeparator();
    QAction *quit = m_menu.addAction(themeIcon(QStringLiteral("application-exit")), QStringLiteral("Quit Quillvane"));
    connect(quit, &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
}

void TrayMenu::followEngine()
{
    for (const auto &connection : std::as_const(m_engineConnections))
        disconnect(connection);
    m_engineConnections.clear();
    if (TranscriptionEngine *engine = m_appState.transcriptionEngine().get()) {
        for (auto signal : {&TranscriptionEngine::isReadyChanged, &TranscriptionEngine::currentModelSizeChanged,
                 &TranscriptionEngine::loadProgressChanged})
            m_engineConnections << connect(engine, signal, this, &TrayMenu::refresh);
    }
    refresh();
}

TrayMenuInputs TrayMenu::inputs() const
{
    TrayMenuInputs inputs;
    inputs.isRecording = m_appState.isRecording();
    inputs.isModelLoading = m_appState.isModelLoading();
    inputs.isTranscribing = m_appState.isTranscribing();
    inputs.selectedLanguage = m_appState.selectedLanguage();
    if (const TranscriptionEngine *engine = m_appState.transcriptionEngine().get()) {
        inputs.hasEngine = true;
        inputs.engineReady = engine->isReady();
        inputs.loadProgress = engine->loadProgress();
        inputs.currentModelSize = engine->currentModelSize();
    }
    return inputs;
}

void TrayMenu::refresh()
{
    const TrayMenuInputs state = inputs();
    const TrayStatusLine status = trayStatusLine(state);
    m_status->setText(status.text);
    m_status->setIcon(themeIcon(status.iconName));

    m_record->setText(state.isRecording ? QStringLiteral("Stop Recording") : QStringLiteral("Record"));
    m_record->setIcon(themeIcon(
        state.isRecording ? QStringLiteral("media-playback-stop") : QStringLiteral("audio-input-microphone")));
    m_record->setEnabled(recordItemEnabled(state));

    m_languageMenu->setTitle(languageTitle(state.selectedLanguage));
    const QString selected = rawValue(state.selectedLanguage);
    for (QAction *item : m_languages->actions())
        item->setChecked(item->data().toString() == selected);

    m_warning->setVisible(showsEnglishOnlyWarning(state));
}
