#pragma once

#include "settings/SettingsPlatform.h"

#include <QWidget>

class AppState;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// The General page: the transcription language (with a warning when the stored model size is
// English-only), launch at login, the taskbar icon, and the audio input: the stored device's
// name, the desktop's sound settings and the microphone boost. Refreshes the audio inputs
// whenever it comes on screen.
class GeneralTab : public QWidget
{
    Q_OBJECT
public:
    GeneralTab(AppState &appState, const SettingsPlatform &platform, QWidget *parent = nullptr);

    // The boost stored under "micInputGain", clamped to 1…4 (an absent or non-number value
    // reads as 1).
    static double inputGainValue();
    // Stores `value` clamped to 1…4 under "micInputGain".
    static void setInputGainValue(double value);
    // "Off" at no boost, else the share of the boost range in whole percent ("8%", "100%").
    static QString inputBoostLabel(double storedGain);
    // Whether the language cannot be transcribed by the stored model size.
    static bool showsEnglishOnlyWarning(const AppState &appState);
    // The name of the stored input device; the first listed device when the stored one is not
    // listed; nothing when no device is listed ("System Default" is shown then).
    static std::optional<QString> inputDeviceName(const AppState &appState);

    // Opens the desktop's sound settings at the input section.
    void openSoundInputSettings();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeLanguageCard();
    QWidget *makeStartupCard();
    QWidget *makeAudioInputCard();
    void updateLanguage();
    void updateDeviceName();
    void updateBoost();
    void setLaunchAtLogin(bool enabled);

    AppState &m_appState;
    SettingsPlatform m_platform;
    QComboBox *m_languagePicker = nullptr;
    QWidget *m_englishOnlyWarning = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QLabel *m_launchAtLoginError = nullptr;
    QCheckBox *m_hideDockIcon = nullptr;
    QLabel *m_deviceName = nullptr;
    QLabel *m_boostLabel = nullptr;
    QSlider *m_boostSlider = nullptr;
};
