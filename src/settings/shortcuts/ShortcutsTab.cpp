/*
 * Builds the Shortcuts page: a scrolling column with a card of four shortcut recorders and a card
 * of overlay-style previews. The recorders read and write through shortcutBindingValue and
 * setShortcutBindingValue against the shared HotkeyManager, and all of them share one
 * ActiveRecorderBinding, so at most one captures. A preview click stores the style in AppState,
 * whose hudOverlayStyleChanged signal reaches updatePreviewSelection to re-mark the selection. A
 * queued aboutToChange connection redraws the recorders after the manager stores a new value.
 */
#include "ShortcutsTab.h"

#include "ActiveRecorderBinding.h"
#include "CustomShortcutRecorder.h"
#include "OverlayStylePreview.h"

#include "app/AppState.h"
#include "platform/look/Look.h"
#include "services/shortcuts/HotkeyManager.h"
#include "settings/widgets/HairlineDivider.h"
#include "settings/widgets/SettingsCard.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The id selects the manager's getter and setter; the title is also the recorder's accessible
// name.
struct ShortcutRow
{
    const char *id;
    const char *title;
    const char *caption;
};

// The rows appear on the card in this order. The ids must match the strings compared in
// shortcutBindingValue and setShortcutBindingValue.
const ShortcutRow shortcutRows[] = {
    {"start", "Start Recording", "Global — works from any app"},
    {"stop", "Stop Recording", "Finalizes and injects text"},
    {"cancel", "Cancel Recording", "Dismisses overlay without injecting"},
    {"reset", "Reset Recording", "Clears preview and restarts audio"},
};

QLabel *textLabel(const QString &text, int pixels, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so titles and captions are shown literally and never parsed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Look::font(label->font(), pixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

ShortcutsTab::ShortcutsTab(AppState &appState, QWidget *parent)
    : ShortcutsTab(appState, nullptr, parent)
{ }

ShortcutsTab::ShortcutsTab(AppState &appState, std::shared_ptr<KeyMonitor> keyMonitor, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_activeRecorderID(new ActiveRecorderBinding(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget with no horizontal scroll bar keeps the cards as wide as the viewport and
    // scrolls only vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);
    // The same key monitor is handed to all four recorders.
    cards->addWidget(buildShortcutsCard(keyMonitor));
    cards->addWidget(buildOverlayCard());
    cards->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The selection follows AppState whatever changed the style, not only clicks made here.
    connect(&m_appState, &AppState::hudOverlayStyleChanged, this, &ShortcutsTab::updatePreviewSelection);
    // The manager announces a change before it stores the value: redraw after it.
    if (HotkeyManager *manager = HotkeyManager::shared()) {
        connect(
            manager, &HotkeyManager::aboutToChange, this,
            [this] {
                for (CustomShortcutRecorder *recorder : std::as_const(m_recorders)) {
                    recorder->updateGeometry();
                    recorder->update();
                }
            },
            Qt::QueuedConnection);
    }
}

ShortcutsTab::~ShortcutsTab() = default;

AppShortcut ShortcutsTab::shortcutBindingValue(const QString &id)
{
    const HotkeyManager *manager = HotkeyManager::shared();
    if (id == QLatin1String("start"))
        return manager ? manager->startShortcut() : AppShortcut::defaultStart;
    if (id == QLatin1String("stop"))
        return manager ? manager->stopShortcut() : AppShortcut::defaultStop;
    if (id == QLatin1String("cancel"))
        return manager ? manager->cancelShortcut() : AppShortcut::defaultCancel;
    // Any id other than start, stop or cancel reads the reset shortcut.
    return manager ? manager->resetShortcut() : AppShortcut::defaultReset;
}

void ShortcutsTab::setShortcutBindingValue(const QString &id, const AppShortcut &shortcut)
{
    HotkeyManager *manager = HotkeyManager::shared();
    // Without a manager the write is dropped, and the recorder keeps showing the default.
    if (!manager)
        return;
    // Unlike the read, an unknown id writes nothing.
    if (id == QLatin1String("start"))
        manager->setStartShortcut(shortcut);
    else if (id == QLatin1String("stop"))
        manager->setStopShortcut(shortcut);
    else if (id == QLatin1String("cancel"))
        manager->setCancelShortcut(shortcut);
    else if (id == QLatin1String("reset"))
        manager->setResetShortcut(shortcut);
}

QWidget *ShortcutsTab::buildShortcutsCard(const std::shared_ptr<KeyMonitor> &keyMonitor)
{
    auto *card = new SettingsCard(
        SettingsIcons::keyboard, SettingsColors::settingsAccentColor(), QStringLiteral("Keyboard Shortcuts"), this);
    bool first = true;
    for (const ShortcutRow &row : shortcutRows) {
        // Dividers go only between rows: four rows give three dividers.
        if (!first)
            card->addContent(new HairlineDivider(card));
        first = false;
        const QString id = QString::fromLatin1(row.id);
        auto *line = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(
            textLabel(QString::fromUtf8(row.title), Look::TextSize::body, palette().color(QPalette::WindowText), card));
        texts->addWidget(textLabel(
            QString::fromUtf8(row.caption), Look::TextSize::footnote, SettingsColors::secondary(palette()), card));
        line->addLayout(texts);
        line->addStretch();
        // Both functions capture the id by value and look up the manager on every call, so each
        // read reflects the current shortcut.
        ShortcutBinding binding {
            [id] { return shortcutBindingValue(id); },
            [id](const AppShortcut &shortcut) { setShortcutBindingValue(id, shortcut); },
        };
        auto *recorder = new CustomShortcutRecorder(id, std::move(binding), m_activeRecorderID, card, keyMonitor);
        recorder->setAccessibleName(QString::fromUtf8(row.title));
        // Keyed by id, so the aboutToChange redraw can reach every recorder.
        m_recorders.insert(id, recorder);
        line->addWidget(recorder, 0, Qt::AlignVCenter);
        card->addContent(line);
    }
    return card;
}

QWidget *ShortcutsTab::buildOverlayCard()
{
    auto *card = new SettingsCard(QStringLiteral("window"), SettingsColors::settingsAccentColor(),
        QStringLiteral("Transcription Overlay Style"), this);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(8);
    for (const HUDOverlayStyle style : allCases<HUDOverlayStyle>()) {
        // A guarded pointer, so a click after AppState is gone does nothing.
        const QPointer<AppState> appState(&m_appState);
        auto *preview = new OverlayStylePreview(
            style, m_appState.hudOverlayStyle() == style,
            [appState, style] {
                if (appState)
                    appState->setHudOverlayStyle(style);
            },
            SettingsColors::brandAccentColor(), card);
        m_previews.insert(style, preview);
        row->addWidget(preview);
    }
    card->addContent(row);
    return card;
}

void ShortcutsTab::updatePreviewSelection()
{
    for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it)
        it.value()->setSelected(it.key() == m_appState.hudOverlayStyle());
}
