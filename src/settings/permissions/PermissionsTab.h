#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class AppState;
class PermissionRow;
class PermissionsManager;
class QComboBox;
class TextInjectionPicker;

// The Permissions page: microphone and accessibility access with the buttons that ask for them,
// the stored input device, and the insertion method. It re-reads both permissions each time it
// comes on screen and then follows the permission manager; while on screen, the manager follows
// the microphone as input devices (or the sound server) come and go. Without a permission manager
// it shows nothing.
class PermissionsTab : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionsTab(AppState &appState, QWidget *parent = nullptr);

    // Re-reads both permissions into the manager and refreshes the audio inputs.
    void refreshPermissionsOnAppear();

    // The id stored under "selectedAudioInputID"; else the first listed device's; else "".
    static QString selectedInputDeviceID(const AppState &appState);
    static void setSelectedInputDeviceID(const QString &id);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeContent();
    QWidget *makePermissionsCard(QWidget *parent);
    QWidget *makeInputDeviceLine(QWidget *parent);
    QWidget *makeHowToBox(QWidget *parent);
    void requestMicrophoneTask();
    void updatePermissions();
    void updateInputDeviceRows();

    AppState &m_appState;
    QPointer<PermissionsManager> m_pm;
    PermissionRow *m_microphoneRow = nullptr;
    PermissionRow *m_accessibilityRow = nullptr;
    QWidget *m_inputDeviceSection = nullptr;
    QComboBox *m_inputDevicePicker = nullptr;
    QWidget *m_howToBox = nullptr;
    TextInjectionPicker *m_picker = nullptr;
    std::shared_ptr<void> m_followingMicrophone;
};
