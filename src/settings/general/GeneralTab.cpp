/*
 * Builds the General page from three cards and keeps them in step with AppState and the settings
 * store. The language and taskbar-icon controls write to AppState and are refreshed from its
 * change signals. The device name is recomputed from AppState's input list and the stored device
 * id. The boost slider reads and writes the stored gain directly. Refresh paths use QSignalBlocker
 * or QComboBox::activated, so setting a control from state never echoes back as a user change.
 * Each show of the page refreshes inputs, device name and language again.
 */
#include "GeneralTab.h"

#include "app/AppState.h"
#include "app/windows/NothingOpenedMessage.h"
#include "platform/desktopsettings/DesktopSettings.h"
#include "platform/loginitem/LoginItem.h"
#include "platform/look/ControlStyle.h"
#include "platform/look/Look.h"
#include "platform/settings/SettingsStore.h"
#include "settings/widgets/SettingsCard.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsPage.h"
#include "settings/widgets/SettingsPanel.h"
#include "settings/widgets/SettingsPicker.h"
#include "settings/widgets/SettingsText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString gainKey = QStringLiteral("micInputGain");
const QString inputKey = QStringLiteral("selectedAudioInputID");
// The gain runs from 1 to 4 in steps of 0.25, which maps to slider positions 0 to 12.
constexpr double minimumGain = 1.0;
constexpr double maximumGain = 4.0;
constexpr double gainStep = 0.25;
const QColor orange = Look::warningOrange();

// The orange note under the language picker.
class EnglishOnlyWarning : public QWidget
{
public:
    explicit EnglishOnlyWarning(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("englishOnlyWarning"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(6);
        auto *symbol = new QLabel(this);
        symbol->setPixmap(SettingsIcons::tinted(SettingsIcons::warning, 12, orange, devicePixelRatioF()));
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        auto *text = SettingsText::label(
            QStringLiteral("This model is English-only. Switch to a multilingual model in Models."),
            Look::TextSize::caption, QFont::Normal, this);
        text->setWordWrap(true);
        SettingsText::setTextColor(text, orange);
        row->addWidget(text, 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An 8-pixel rounded panel filled with orange at 8% opacity and edged with orange at 20%.
        SettingsPanel::paint(painter, QRectF(rect()), 8, SettingsColors::withOpacity(orange, 0.08),
            SettingsColors::withOpacity(orange, 0.2));
    }
};

// A check box whose label is a title with a caption below it; a click on the texts toggles it.
class CaptionedToggle : public QWidget
{
public:
    CaptionedToggle(QCheckBox *box, const QString &title, const QString &caption, QWidget *parent)
        : QWidget(parent)
        , m_box(box)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // The box is moved into this row's layout; its caller's parent is replaced.
        box->setParent(this);
        // The box has no text of its own: it is named by its title.
        box->setAccessibleName(title);
        row->addWidget(box, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(SettingsText::label(title, Look::TextSize::body, QFont::Normal, this));
        auto *captionLabel = SettingsText::label(caption, Look::TextSize::caption, QFont::Normal, this);
        SettingsText::setTextColor(captionLabel, SettingsColors::secondary(palette()));
        texts->addWidget(captionLabel);
        row->addLayout(texts);
        row->addStretch(1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A left-button release inside the row calls click on the box, so it toggles and emits
        // toggled just as a direct click would.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->click();
    }

private:
    QCheckBox *m_box;
};

QPushButton *smallButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(SettingsText::font(button->font(), Look::TextSize::caption));
    // Keeps the button from becoming an automatic default button.
    button->setAutoDefault(false);
    return button;
}

QLabel *secondaryNote(const QString &text, int pixels, QWidget *parent)
{
    auto *note = SettingsText::label(text, pixels, QFont::Normal, parent);
    SettingsText::setTextColor(note, SettingsColors::secondary(parent->palette()));
    return note;
}

int sliderPosition(double gain)
{
    // Rounds to the nearest notch: 2.6 gives (1.6 / 0.25) = 6.4, which becomes 6, and 4.0 gives
    // 12.
    return int(std::lround((gain - minimumGain) / gainStep));
}

} // namespace

GeneralTab::GeneralTab(AppState &appState, const SettingsPlatform &platform, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_platform(platform)
{
    setObjectName(QStringLiteral("generalTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new SettingsPage(this);
    page->addCard(makeLanguageCard());
    page->addCard(makeStartupCard());
    page->addCard(makeAudioInputCard());
    layout->addWidget(page);

    // Language changes from elsewhere reselect the picker and re-evaluate the English-only
    // warning.
    connect(&m_appState, &AppState::selectedLanguageChanged, this, &GeneralTab::updateLanguage);
    connect(&m_appState, &AppState::hideDockIconChanged, this, [this] {
        // With signals blocked, setting the box from state does not call setHideDockIcon again.
        const QSignalBlocker block(m_hideDockIcon);
        m_hideDockIcon->setChecked(m_appState.hideDockIcon());
    });
    connect(&m_appState, &AppState::availableAudioInputsChanged, this, &GeneralTab::updateDeviceName);
    // The initial sync runs after all three cards exist, since each update touches widgets from a
    // different card.
    updateLanguage();
    updateDeviceName();
    updateBoost();
}

QWidget *GeneralTab::makeLanguageCard()
{
    auto *card = new SettingsCard(SettingsIcons::globe, settingsAccentColor(), QStringLiteral("Language"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(
        SettingsText::label(QStringLiteral("Transcription Language"), Look::TextSize::body, QFont::Normal, card));
    row->addStretch(1);
    m_languagePicker = new SettingsPicker(card);
    m_languagePicker->setObjectName(QStringLiteral("languagePicker"));
    for (Language language : allCases<Language>())
        m_languagePicker->addItem(flag(language) + QStringLiteral("  ") + displayName(language), rawValue(language));
    // activated fires only for the user's picks, not for setCurrentIndex, so updateLanguage does
    // not write back.
    connect(m_languagePicker, &QComboBox::activated, this, [this](int index) {
        // An item whose data maps to no language is ignored.
        if (const auto language = fromRawValue<Language>(m_languagePicker->itemData(index).toString()))
            m_appState.setSelectedLanguage(*language);
    });
    row->addWidget(m_languagePicker);
    card->addContent(row);
    m_englishOnlyWarning = new EnglishOnlyWarning(card);
    card->contentLayout()->addWidget(m_englishOnlyWarning);
    return card;
}

QWidget *GeneralTab::makeStartupCard()
{
    auto *card = new SettingsCard(SettingsIcons::power, settingsAccentColor(), QStringLiteral("Startup"), this);
    m_launchAtLogin = new QCheckBox(QStringLiteral("Launch at Login"), card);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLoginToggle"));
    m_launchAtLogin->setStyle(ControlStyle::instance());
    m_launchAtLogin->setFont(SettingsText::font(m_launchAtLogin->font(), Look::TextSize::body));
    // With no login item the box stays unchecked and disabled.
    m_launchAtLogin->setChecked(m_platform.loginItem && m_platform.loginItem->isEnabled());
    m_launchAtLogin->setEnabled(bool(m_platform.loginItem));
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &GeneralTab::setLaunchAtLogin);
    card->addContent(m_launchAtLogin);
    m_launchAtLoginError = SettingsText::label(QString(), Look::TextSize::caption, QFont::Normal, card);
    m_launchAtLoginError->setObjectName(QStringLiteral("launchAtLoginError"));
    m_launchAtLoginError->setWordWrap(true);
    SettingsText::setTextColor(m_launchAtLoginError, Look::alertRed());
    m_launchAtLoginError->hide();
    card->contentLayout()->addWidget(m_launchAtLoginError);

    card->contentLayout()->addWidget(SettingsText::divider(card));

    m_hideDockIcon = new QCheckBox(card);
    m_hideDockIcon->setObjectName(QStringLiteral("hideDockIconToggle"));
    m_hideDockIcon->setStyle(ControlStyle::instance());
    m_hideDockIcon->setChecked(m_appState.hideDockIcon());
    // The write to AppState raises hideDockIconChanged, whose handler sets the box again with
    // signals blocked.
    connect(m_hideDockIcon, &QCheckBox::toggled, this, [this](bool on) { m_appState.setHideDockIcon(on); });
    card->contentLayout()->addWidget(new CaptionedToggle(m_hideDockIcon, QStringLiteral("Hide Taskbar Icon"),
        QStringLiteral("Quillvane will only appear in the tray."), card));
    return card;
}

QWidget *GeneralTab::makeAudioInputCard()
{
    auto *card
        = new SettingsCard(SettingsIcons::microphone, settingsAccentColor(), QStringLiteral("Audio Input"), this);
    auto *deviceRow = new QHBoxLayout;
    m_deviceName = SettingsText::label(QString(), Look::TextSize::callout, QFont::Normal, card);
    m_deviceName->setObjectName(QStringLiteral("inputDeviceName"));
    deviceRow->addWidget(m_deviceName);
    deviceRow->addStretch(1);
    auto *change = smallButton(QStringLiteral("Change\u2026"), card);
    change->setObjectName(QStringLiteral("changeInputButton"));
    connect(change, &QPushButton::clicked, this, &GeneralTab::openSoundInputSettings);
    deviceRow->addWidget(change);
    card->addContent(deviceRow);
    auto *note = secondaryNote(
        QStringLiteral("Uses your system's default input device. Change it in your sound settings."), 10, card);
    note->setWordWrap(true);
    card->contentLayout()->addWidget(note);

    card->contentLayout()->addWidget(SettingsText::divider(card));

    auto *boost = new QVBoxLayout;
    boost->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *symbol = new QLabel(card);
    symbol->setPixmap(SettingsIcons::tinted(
        SettingsIcons::microphoneBoost, 13, SettingsColors::primary(palette()), devicePixelRatioF()));
    header->addWidget(symbol);
    header->addWidget(SettingsText::label(QStringLiteral("Input Boost"), Look::TextSize::callout, QFont::Medium, card));
    header->addStretch(1);
    m_boostLabel = SettingsText::label(QString(), Look::TextSize::caption, QFont::Normal, card);
    m_boostLabel->setObjectName(QStringLiteral("inputBoostLabel"));
    // The window's own font, as every other text; the fixed, right-aligned box keeps the value
    // from shifting the row as it changes.
    m_boostLabel->setFixedWidth(36);
    m_boostLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SettingsText::setTextColor(m_boostLabel, SettingsColors::secondary(palette()));
    header->addWidget(m_boostLabel);
    boost->addLayout(header);

    m_boostSlider = new QSlider(Qt::Horizontal, card);
    m_boostSlider->setObjectName(QStringLiteral("inputBoostSlider"));
    m_boostSlider->setStyle(ControlStyle::instance());
    // The range is 0 to 12, one notch per 0.25 of gain.
    m_boostSlider->setRange(0, sliderPosition(maximumGain));
    m_boostSlider->setSingleStep(1);
    // A page step of 1 makes a click in the track move a single notch.
    m_boostSlider->setPageStep(1);
    QPalette tinted = m_boostSlider->palette();
    tinted.setColor(QPalette::Highlight, settingsAccentColor());
    m_boostSlider->setPalette(tinted);
    connect(m_boostSlider, &QSlider::valueChanged, this, [this](int position) {
        // A position becomes a gain before it is stored: 6 gives 1 + 6 * 0.25 = 2.5.
        setInputGainValue(minimumGain + position * gainStep);
        // The label reads the gain back from the store, so it shows what was actually saved: 2.5
        // shows 50%.
        m_boostLabel->setText(inputBoostLabel(inputGainValue()));
    });
    boost->addWidget(m_boostSlider);

    auto *caption = secondaryNote(
        QStringLiteral(
            "Amplifies microphone input before transcription. Increase if your voice sounds too quiet \u2014 "
            "the waveform bars should reach at least halfway while speaking."),
        10, card);
    caption->setWordWrap(true);
    boost->addWidget(caption);
    card->addContent(boost);
    return card;
}

void GeneralTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Inputs are refreshed and the name set directly on each show, not only through the change
    // signal.
    m_appState.refreshAudioInputs();
    updateDeviceName();
    updateLanguage();
}

double GeneralTab::inputGainValue()
{
    // A missing value reads as 0.0, which clamps to 1.0, meaning no boost.
    const double stored = SettingsStore::doubleValue(gainKey).value_or(0.0);
    if (!std::isfinite(stored))
        return stored > 0 ? maximumGain : minimumGain;
    return std::clamp(stored, minimumGain, maximumGain);
}

void GeneralTab::setInputGainValue(double value)
{
    if (std::isnan(value))
        value = minimumGain;
    // Values outside 1 to 4, including infinities, are clamped before storing, so the store only
    // ever receives values in range from here.
    SettingsStore::setDouble(gainKey, std::max(std::min(value, maximumGain), minimumGain));
}

QString GeneralTab::inputBoostLabel(double storedGain)
{
    // A value that is not a number shows what the slider shows for it: no boost.
    if (std::isnan(storedGain) || storedGain <= 1)
        return QStringLiteral("Off");
    // Maps gains 1 to 4 onto 0 to 100, truncating: 2.0 gives 33%, 2.5 gives 50%, and anything from
    // 4 up gives 100%.
    const int percent = int((std::min(storedGain, maximumGain) - 1) * 100 / 3);
    return QString::number(percent) + QLatin1Char('%');
}

bool GeneralTab::showsEnglishOnlyWarning(const AppState &appState)
{
    // Shown only for a non-English language combined with an English-only stored model size.
    return appState.selectedLanguage() != Language::english && isEnglishOnly(appState.storedModelSize());
}

std::optional<QString> GeneralTab::inputDeviceName(const AppState &appState)
{
    const QList<AudioInput> &inputs = appState.availableAudioInputs();
    // With no inputs the caller shows "System Default" in the secondary colour.
    if (inputs.isEmpty())
        return std::nullopt;
    // The stored device id is matched against the list; a missing or unmatched id falls back to
    // the first input.
    if (const auto stored = SettingsStore::stringValue(inputKey)) {
        for (const AudioInput &input : inputs) {
            if (input.id == *stored)
                return input.name;
        }
    }
    return inputs.first().name;
}

void GeneralTab::openSoundInputSettings()
{
    // If there is no desktop-settings service, or it fails to open the panel, a message explains
    // that nothing opened.
    if (!m_platform.desktopSettings || !m_platform.desktopSettings->openSoundInputSettings())
        NothingOpenedMessage::showNoSoundSettings(this);
}

void GeneralTab::updateLanguage()
{
    // findData returns -1 for an unknown value, and setCurrentIndex(-1) then clears the picker.
    const int index = m_languagePicker->findData(rawValue(m_appState.selectedLanguage()));
    if (index != m_languagePicker->currentIndex())
        m_languagePicker->setCurrentIndex(index);
    m_englishOnlyWarning->setVisible(showsEnglishOnlyWarning(m_appState));
}

void GeneralTab::updateDeviceName()
{
    const auto name = inputDeviceName(m_appState);
    m_deviceName->setText(name.value_or(QStringLiteral("System Default")));
    SettingsText::setTextColor(
        m_deviceName, name ? SettingsColors::primary(palette()) : SettingsColors::secondary(palette()));
}

void GeneralTab::updateBoost()
{
    // The label uses the raw stored value while the slider uses the clamped one; inputBoostLabel
    // applies its own cap. A stored 5 shows 100% with the slider at 12, and a missing value shows
    // "Off".
    const double stored = SettingsStore::doubleValue(gainKey).value_or(0.0);
    {
        // The block keeps valueChanged from writing the gain back while the slider is only being
        // positioned.
        const QSignalBlocker block(m_boostSlider);
        m_boostSlider->setValue(sliderPosition(inputGainValue()));
    }
    m_boostLabel->setText(inputBoostLabel(stored));
}

void GeneralTab::setLaunchAtLogin(bool enabled)
{
    if (!m_platform.loginItem)
        return;
    const Status status = m_platform.loginItem->setEnabled(enabled);
    // A success hides any earlier error.
    m_launchAtLoginError->setVisible(!status.ok());
    if (!status.ok()) {
        m_launchAtLoginError->setText(status.error());
        const QSignalBlocker block(m_launchAtLogin);
        // On failure the box reverts to the login item's real state, with signals blocked so this
        // method is not called again.
        m_launchAtLogin->setChecked(m_platform.loginItem->isEnabled());
    }
}
