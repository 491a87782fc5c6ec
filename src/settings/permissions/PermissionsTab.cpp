/*
 * Builds the Permissions settings page: a card with the microphone row, an input device picker
 * shown only while the microphone is granted, and the accessibility row with a how-to box shown
 * only while access is missing, plus a Text Injection card with its picker. Permission changes
 * reported by the permissions manager drive updatePermissions, and the app state's input list and
 * injection method drive the two pickers. Each time the page is shown it checks both permissions
 * again, refreshes the audio inputs and follows microphone availability until it is hidden. The
 * chosen input device id goes to the settings store; without a stored id the first available input
 * counts as chosen. Without a permissions manager the page stays empty.
 */
#include "PermissionsTab.h"

#include "app/AppState.h"
#include "app/windows/NothingOpenedMessage.h"
#include "platform/logging/Logger.h"
#include "platform/look/Look.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tasks/TaskHandle.h"
#include "services/permissions/PermissionsManager.h"
#include "settings/widgets/PermissionRow.h"
#include "settings/widgets/SettingsCapsuleButton.h"
#include "settings/widgets/SettingsCard.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsPage.h"
#include "settings/widgets/SettingsPanel.h"
#include "settings/widgets/SettingsPicker.h"
#include "settings/widgets/SettingsText.h"
#include "settings/widgets/TextInjectionPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The same key is used by the reader and the writer of the chosen input device.
const QString inputKey = QStringLiteral("selectedAudioInputID");

// The faint rounded box that explains how to grant accessibility access.
class HowToBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget as a rounded settings panel in two faint tints of the palette's
    // primary color.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SettingsPanel::paint(painter, QRectF(rect()), 8, SettingsColors::primary(palette(), 0.03),
            SettingsColors::primary(palette(), 0.07));
    }
};

// A label with a small tinted symbol before its text.
QWidget *symbolLabel(
    const QString &icon, const QString &text, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    // The symbol is drawn one pixel larger than the text size, e.g. 14 for 13-pixel text, and the
    // trailing stretch keeps both at the left.
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto *symbol = new QLabel(holder);
    symbol->setPixmap(SettingsIcons::tinted(icon, pixels + 1, color, parent->devicePixelRatioF()));
    row->addWidget(symbol);
    auto *label = SettingsText::label(text, pixels, weight, holder);
    SettingsText::setTextColor(label, color);
    row->addWidget(label);
    row->addStretch(1);
    return holder;
}

} // namespace

// m_pm is a plain pointer taken from the app state's shared pointer; when it is null the page gets
// no content and no connections, and the row and picker members stay null.
PermissionsTab::PermissionsTab(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_pm(appState.permissionsManager().get())
{
    setObjectName(QStringLiteral("permissionsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_pm)
        return;
    layout->addWidget(makeContent());
    connect(m_pm, &PermissionsManager::hasMicrophonePermissionChanged, this, [this] {
        updatePermissions();
        // The input that arrived (or went) belongs in the device picker too.
        if (isVisible())
            m_appState.refreshAudioInputs();
    });
    connect(m_pm, &PermissionsManager::hasAccessibilityPermissionChanged, this, &PermissionsTab::updatePermissions);
    connect(&m_appState, &AppState::availableAudioInputsChanged, this, &PermissionsTab::updateInputDeviceRows);
    connect(&m_appState, &AppState::textInjectionMethodChanged, this,
        [this] { m_picker->setSelection(m_appState.textInjectionMethod()); });
    updatePermissions();
    updateInputDeviceRows();
}

QWidget *PermissionsTab::makeContent()
{
    auto *page = new SettingsPage(this);
    page->addCard(makePermissionsCard(page));
    auto *injection
        = new SettingsCard(SettingsIcons::textCursor, settingsAccentColor(), QStringLiteral("Text Injection"), page);
    m_picker = new TextInjectionPicker(m_appState.textInjectionMethod(), injection);
    // The picker only asks the app state for the change; the change comes back through
    // textInjectionMethodChanged.
    connect(m_picker, &TextInjectionPicker::selectInjectionMethod, this,
        [this](TextInjectionMethod method) { m_appState.setTextInjectionMethod(method); });
    injection->contentLayout()->addWidget(m_picker);
    page->addCard(injection);
    return page;
}

QWidget *PermissionsTab::makePermissionsCard(QWidget *parent)
{
    auto *card
        = new SettingsCard(SettingsIcons::lockShield, settingsAccentColor(), QStringLiteral("Permissions"), parent);
    const QColor granted = SettingsColors::grantedColor();
    m_microphoneRow = new PermissionRow(
        {SettingsIcons::microphone, settingsAccentColor(), QStringLiteral("Microphone"),
            QStringLiteral("Access granted \u2014 ready to record"), QStringLiteral("Required to capture your voice"),
            QStringLiteral("Enable"), granted},
        m_pm->hasMicrophonePermission(), [this] { requestMicrophoneTask(); }, card);
    card->contentLayout()->addWidget(m_microphoneRow);

    // A widget of its own, so that updatePermissions can hide the divider and picker line as one.
    m_inputDeviceSection = new QWidget(card);
    auto *section = new QVBoxLayout(m_inputDeviceSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(6);
    section->addWidget(SettingsText::divider(m_inputDeviceSection));
    section->addWidget(makeInputDeviceLine(m_inputDeviceSection));
    card->contentLayout()->addWidget(m_inputDeviceSection);

    card->contentLayout()->addWidget(SettingsText::divider(card));

    auto *accessibility = new QVBoxLayout;
    accessibility->setSpacing(8);
    m_accessibilityRow = new PermissionRow(
        {SettingsIcons::hand, settingsAccentColor(), QStringLiteral("Accessibility"),
            QStringLiteral("Access granted \u2014 text injection active"),
            QStringLiteral("Needed to type text into other apps"), QStringLiteral("Open Settings"), granted},
        m_pm->hasAccessibilityPermission(),
        [this] {
            // When no settings window can be opened, the user gets a message instead of a silent
            // button.
            if (m_pm && !m_pm->openAccessibilitySettings())
                NothingOpenedMessage::showNoAccessibilitySettings(this);
        },
        card);
    accessibility->addWidget(m_accessibilityRow);
    m_howToBox = makeHowToBox(card);
    accessibility->addWidget(m_howToBox);
    card->addContent(accessibility);
    return card;
}

QWidget *PermissionsTab::makeInputDeviceLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(symbolLabel(SettingsIcons::connector, QStringLiteral("Input Device"), Look::TextSize::callout,
        QFont::Medium, SettingsColors::primary(palette()), line));
    row->addStretch(1);
    m_inputDevicePicker = new SettingsPicker(line);
    m_inputDevicePicker->setObjectName(QStringLiteral("inputDevicePicker"));
    m_inputDevicePicker->setMaximumWidth(180);
    m_inputDevicePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on the user's choice, so the clearing and setCurrentIndex in
    // updateInputDeviceRows never write to the store; the "System Default" item stores an empty
    // id.
    connect(m_inputDevicePicker, &QComboBox::activated, this,
        [this](int index) { setSelectedInputDeviceID(m_inputDevicePicker->itemData(index).toString()); });
    row->addWidget(m_inputDevicePicker);
    return line;
}

QWidget *PermissionsTab::makeHowToBox(QWidget *parent)
{
    auto *box = new HowToBox(parent);
    box->setObjectName(QStringLiteral("howToBox"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(5);
    const QColor secondary = SettingsColors::secondary(palette());
    column->addWidget(symbolLabel(SettingsIcons::question, QStringLiteral("How to enable Accessibility"),
        Look::TextSize::footnote, QFont::DemiBold, secondary, box));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    for (const QString &text : {QStringLiteral("1. Click **Open Settings** above"),
             QStringLiteral("2. At the login screen, pick an **X11 (Xorg)** session"),
             QStringLiteral("3. Log in and start **Quillvane** again")}) {
        auto *line = SettingsText::boldRunsLabel(text, Look::TextSize::footnote, box);
        SettingsText::setTextColor(line, secondary);
        lines->addWidget(line);
    }
    column->addLayout(lines);
    column->addSpacing(2);

    SettingsCapsuleButton::Look look;
    look.color = secondary;
    look.fontPixels = 10;
    look.weight = QFont::Medium;
    look.horizontalPadding = 9;
    look.verticalPadding = 4;
    look.outlineColor = SettingsColors::primary(palette());
    look.outlineOpacity = 0.08;
    look.iconSize = 11;
    auto *reveal = new SettingsCapsuleButton(QStringLiteral("Show in File Manager"), SettingsIcons::folder, look, box);
    reveal->setObjectName(QStringLiteral("showInFileManagerButton"));
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        if (m_pm) {
            // The callback holds a QPointer to the tab, so it never keeps a dangling pointer if
            // the page is gone when it runs.
            m_pm->revealAppInFinder([tab = QPointer<QWidget>(this)](
                                        const QString &path) { NothingOpenedMessage::showNoFileManager(tab, path); });
        }
    });
    column->addWidget(reveal, 0, Qt::AlignLeft);
    return box;
}

void PermissionsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Permissions can change while the page is away, so both are checked again on every
    // appearance.
    refreshPermissionsOnAppear();
    // A sound server that answers late, or a microphone plugged in or out, changes the answer
    // while the page is shown.
    if (m_pm)
        m_followingMicrophone = m_pm->followMicrophoneAvailability();
}

void PermissionsTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_followingMicrophone.reset();
}

void PermissionsTab::refreshPermissionsOnAppear()
{
    // Accessibility is set from whether the process is trusted at this moment.
    if (const auto &pm = m_appState.permissionsManager()) {
        pm->checkMicrophonePermission();
        pm->setHasAccessibilityPermission(pm->isProcessTrusted());
    }
    m_appState.refreshAudioInputs();
}

void PermissionsTab::requestMicrophoneTask()
{
    // The task holds its own copy of the shared pointer, so the manager stays alive for the whole
    // request.
    const std::shared_ptr<PermissionsManager> pm = m_appState.permissionsManager();
    if (!pm)
        return;
    TaskHandle::start([pm](CancellationToken) -> QCoro::Task<> {
        try {
            co_await pm->requestMicrophonePermission();
        } catch (const std::exception &error) {
            Logger::log(
                QStringLiteral("[PermissionsTab] Microphone request failed: ") + QString::fromUtf8(error.what()));
        }
    });
}

// Without the microphone the input device section is hidden; the how-to box is shown only while
// accessibility is missing.
void PermissionsTab::updatePermissions()
{
    if (!m_pm)
        return;
    const bool microphone = m_pm->hasMicrophonePermission();
    const bool accessibility = m_pm->hasAccessibilityPermission();
    m_microphoneRow->setGranted(microphone);
    m_inputDeviceSection->setVisible(microphone);
    m_accessibilityRow->setGranted(accessibility);
    m_howToBox->setVisible(!accessibility);
}

void PermissionsTab::updateInputDeviceRows()
{
    if (!m_inputDevicePicker)
        return;
    // Rebuilt from scratch each time the list of inputs changes.
    m_inputDevicePicker->clear();
    for (const AudioInput &input : m_appState.availableAudioInputs())
        m_inputDevicePicker->addItem(input.name, input.id);
    // With no inputs the picker offers a single "System Default" item whose id is empty.
    if (m_appState.availableAudioInputs().isEmpty())
        m_inputDevicePicker->addItem(QStringLiteral("System Default"), QString());
    // A stored id that names no row marks none.
    m_inputDevicePicker->setCurrentIndex(m_inputDevicePicker->findData(selectedInputDeviceID(m_appState)));
}

// A stored id wins even if it names no current input; otherwise the first available input's id, or
// an empty string when there is none.
QString PermissionsTab::selectedInputDeviceID(const AppState &appState)
{
    if (const auto stored = SettingsStore::stringValue(inputKey))
        return *stored;
    const QList<AudioInput> &inputs = appState.availableAudioInputs();
    return inputs.isEmpty() ? QString() : inputs.first().id;
}

// Only written from the picker's activated handler; the picker is redrawn the next time the input
// list changes.
void PermissionsTab::setSelectedInputDeviceID(const QString &id)
{
    SettingsStore::setString(inputKey, id);
}
