#pragma once

#include "AppShortcut.h"

#include "platform/keygrab/GlobalKeyGrab.h"
#include "platform/keymonitor/KeyMonitor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class InputControlTrust;

// The four global shortcuts of a dictation: start (⌃⌥Space by default), stop (Space), cancel
// (Esc) and reset (⌃R). Each is stored as JSON in the settings under the name of its property.
//
// Presses are recognised in two places: a global key grab (the X11 root window), which takes the
// start shortcut from every application and, while a recording runs, stop, cancel and reset too;
// and a monitor of the key presses that reach the application's own windows. Start matches at any
// time; stop, cancel and reset only while `_isRecording` answers true. A recognised press is
// consumed. The grab path only queues the action; the monitor path runs it at once.
class HotkeyManager : public QObject
{
    Q_OBJECT
    // `aboutToChange` is emitted before each assignment, so a reader that wants the new value
    // connects with Qt::QueuedConnection.
    Q_PROPERTY(AppShortcut startShortcut READ startShortcut WRITE setStartShortcut NOTIFY aboutToChange)
    Q_PROPERTY(AppShortcut stopShortcut READ stopShortcut WRITE setStopShortcut NOTIFY aboutToChange)
    Q_PROPERTY(AppShortcut cancelShortcut READ cancelShortcut WRITE setCancelShortcut NOTIFY aboutToChange)
    Q_PROPERTY(AppShortcut resetShortcut READ resetShortcut WRITE setResetShortcut NOTIFY aboutToChange)

public:
    struct Platform
    {
        std::shared_ptr<GlobalKeyGrab> keyGrab;
        std::shared_ptr<KeyMonitor> keyMonitor;
        std::shared_ptr<InputControlTrust> inputTrust;
    };

    // Loads the four stored shortcuts; installs nothing yet. Becomes `shared`.
    explicit HotkeyManager(Platform platform, QObject *parent = nullptr);
    // Releases the key grab and removes the monitor.
    ~HotkeyManager() override;

    // The most recently constructed manager that still exists, or null.
    static HotkeyManager *shared();

    AppShortcut startShortcut() const { return m_startShortcut; }
    AppShortcut stopShortcut() const { return m_stopShortcut; }
    AppShortcut cancelShortcut() const { return m_cancelShortcut; }
    AppShortcut resetShortcut() const { return m_resetShortcut; }
    // Each assignment announces the change, stores the value, saves it (also when unchanged) and
    // updates the grabbed keys.
    virtual void setStartShortcut(const AppShortcut &shortcut);
    virtual void setStopShortcut(const AppShortcut &shortcut);
    virtual void setCancelShortcut(const AppShortcut &shortcut);
    virtual void setResetShortcut(const AppShortcut &shortcut);

    // Set by the application before it installs the monitor and the grab.
    std::function<void()> _startAction;
    std::function<void()> _stopAction;
    std::function<void()> _cancelAction;
    std::function<void()> _resetAction;
    std::function<bool()> _isRecording;

    // Installs the key monitor of the application's windows, replacing an earlier one.
    virtual void installLocalMonitor();
    virtual void removeLocalMonitor();
    bool hasLocalMonitor() const { return m_localMonitor != nullptr; }

    // Opens the global key grab and grabs the start shortcut. Callers make sure none is open.
    virtual void installEventTap();
    // Opens the global key grab unless one is open or the start action is missing, when the
    // session lets the application control input; otherwise logs why not.
    virtual void installEventTapIfTrusted();
    // The open global key grab, or null.
    KeyGrabSession *eventTap() const { return m_eventTap.get(); }

    // To be called whenever the recording state changes: stop, cancel and reset are grabbed only
    // while a recording runs, so that outside a recording their keys reach the focused application.
    virtual void setRecording(bool isRecording);
    bool isRecordingGrabbed() const { return m_recording; }

    static void saveShortcut(const AppShortcut &shortcut, const QString &key);
    static AppShortcut loadShortcut(const QString &key, const AppShortcut &fallback);

    // The grab path: matches against the plain copies and queues the matching action. True when the
    // press matched (it is consumed even when the action is not set).
    bool handleKeyDown(quint16 keyCode, quint64 flags);
    // The monitor path: matches against the shortcuts and runs the matching action at once. True
    // when the press matched and is consumed.
    bool handleLocalKeyEvent(quint16 keyCode, quint64 flags);

Q_SIGNALS:
    // Before each assignment of one of the four shortcuts.
    void aboutToChange();
    // Another application holds a shortcut's key, so the grab does not get it: `message` tells
    // the user. Once per refusal; the key is asked for again until it is free.
    void shortcutUnavailable(const QString &message);

private:
    enum class Match { none, start, stop, cancel, reset };

    Match match(quint16 keyCode, quint64 flags, const AppShortcut &start, const AppShortcut &stop,
        const AppShortcut &cancel, const AppShortcut &reset) const;
    std::function<void()> actionFor(Match match) const;
    void assign(AppShortcut &property, AppShortcut &copy, const AppShortcut &value, const QString &key);
    void updateGrabs();
    void noteRefusedGrab(KeyChord chord);

    Platform m_platform;
    AppShortcut m_startShortcut;
    AppShortcut m_stopShortcut;
    AppShortcut m_cancelShortcut;
    AppShortcut m_resetShortcut;
    // Plain copies read by the grab path.
    AppShortcut _start;
    AppShortcut _stop;
    AppShortcut _cancel;
    AppShortcut _reset;
    bool m_recording = false;
    // Refused keys that have been logged, and the keys refused during the running grab update.
    QList<KeyChord> m_loggedRefusals;
    std::optional<QList<KeyChord>> m_refusedInThisUpdate;
    // Whether the open grab has logged that the start shortcut is ours, and whether a retry of
    // refused keys is pending.
    bool m_announcedActive = false;
    bool m_retryScheduled = false;
    // Last, so that they go first: neither reports to a half-destroyed manager.
    std::unique_ptr<KeyGrabSession> m_eventTap;
    std::unique_ptr<KeyMonitor::Registration> m_localMonitor;
};
