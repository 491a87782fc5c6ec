#include "TrayMenu.h"

#include "app/AppState.h"
#include "platform/look/Look.h"
#include "services/shortcuts/ShortcutKeySequence.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QIcon>

namespace {

// The menu's own symbols by the item they stand for; the status line's and the record item's
// change with the state and are set by refresh.
const QString languageSymbol = QStringLiteral("globe");
const QString warningSymbol = QStringLiteral("dialog-warning");
const QString settingsSymbol = QStringLiteral("configure");
// A clock: breeze-dark's small "view-history" is a magnifier.
const QString historySymbol = QStringLiteral("document-open-recent");
const QString quitSymbol = QStringLiteral("application-exit");

} // namespace

TrayMenu::TrayMenu(AppState &appState, Actions actions, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_actions(std::move(actions))
{
    build();
    applyLook();
    m_menu.installEventFilter(this);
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

    m_languageMenu = m_menu.addMenu(QString());
    m_languages = new QActionGroup(m_languageMenu);
    m_languages->setExclusive(true);
    for (Language language : allCases<Language>()) {
        QAction *item = m_languageMenu->addAction(languageTitle(language));
        item->setCheckable(true);
        item->setData(rawValue(language));
        m_languages->addAction(item);
        connect(item, &QAction::triggered, this, [this, language] { m_appState.setSelectedLanguage(language); });
    }
    m_warning = m_menu.addAction(QStringLiteral("Model is English-only — switch model"));
    m_warning->setEnabled(false);
    m_menu.addSeparator();

    m_settings = m_menu.addAction(QStringLiteral("Settings"));
    QAction *settings = m_settings;
    connect(settings, &QAction::triggered, this, [this] {
        if (m_actions.openWindow)
            m_actions.openWindow(QStringLiteral("settings"));
    });
    m_history = m_menu.addAction(QStringLiteral("History"));
    QAction *history = m_history;
    connect(history, &QAction::triggered, this, [this] {
        if (m_actions.openWindow)
            m_actions.openWindow(QStringLiteral("history"));
    });
    m_menu.addSeparator();
    m_quit = m_menu.addAction(QStringLiteral("Quit Quillvane"));
    QAction *quit = m_quit;
    connect(quit, &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
}

bool TrayMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_menu && event->type() == QEvent::ApplicationPaletteChange)
        QMetaObject::invokeMethod(this, &TrayMenu::applyLook, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void TrayMenu::showSymbol(QAction *action, const QString &name)
{
    const QIcon icon = m_symbols.symbol(name);
    // Setting even the same icon makes the menu lay its items out again.
    if (action->icon().cacheKey() != icon.cacheKey())
        action->setIcon(icon);
}

void TrayMenu::applyLook()
{
    // The status line and the English-only warning are disabled items that tell something: their
    // text, and every disabled item's, reads on the menu.
    QPalette palette = QApplication::palette(&m_menu);
    // Styles draw menus on the window or the base colour, Fusion a little lighter than the base.
    const QColor base = palette.color(QPalette::Base);
    const QColor readable = Look::readableOn(palette.color(QPalette::Disabled, QPalette::Text),
        {palette.color(QPalette::Window), base, base.lighter(110)}, Look::Contrast::forTextColour(QFont::Normal));
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, readable);
    m_menu.setPalette(palette);
    // Drawn here, once for each palette: refresh, which follows every change of the state,
    // only picks among them.
    m_symbols.setPalette(m_menu.palette());
    showSymbol(m_languageMenu->menuAction(), languageSymbol);
    showSymbol(m_warning, warningSymbol);
    showSymbol(m_settings, settingsSymbol);
    showSymbol(m_history, historySymbol);
    showSymbol(m_quit, quitSymbol);
    refresh();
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
    showSymbol(m_status, status.iconName);

    m_record->setText(state.isRecording ? QStringLiteral("Stop Recording") : QStringLiteral("Record"));
    showSymbol(
        m_record, state.isRecording ? QStringLiteral("media-playback-stop") : QStringLiteral("audio-input-microphone"));
    m_record->setEnabled(recordItemEnabled(state));

    m_languageMenu->setTitle(languageTitle(state.selectedLanguage));
    const QString selected = rawValue(state.selectedLanguage);
    for (QAction *item : m_languages->actions())
        item->setChecked(item->data().toString() == selected);

    m_warning->setVisible(showsEnglishOnlyWarning(state));
}
