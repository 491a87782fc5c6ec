/*
 * Owns the four user shortcuts, stores them as JSON in the settings store, and turns key presses
 * into the start, stop, cancel and reset actions. Each shortcut is held twice: the m_ members,
 * which the local key monitor matches against, and the underscore copies, which the global key
 * grab matches against; assign() updates both. The grab asks only for the start chord until
 * setRecording(true), then for all four, and a refused chord is asked for again every second until
 * it is free.
 */
#include "HotkeyManager.h"

#include "ShortcutKeySequence.h"
#include "platform/clock/Clock.h"
#include "platform/inputtrust/InputControlTrust.h"
#include "platform/logging/Logger.h"
#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

using namespace std::chrono_literals;

namespace {

// Holds the most recently constructed manager; because it is a QPointer, it reads null after that
// manager is destroyed.
QPointer<HotkeyManager> sharedManager;

// How often a key that another application holds is asked for again. X11 tells nobody when a
// grab ends, so the only way to learn it is to ask.
constexpr Clock::Duration refusedGrabRetryInterval = 1s;

const QString startKey = QStringLiteral("startShortcut");
const QString stopKey = QStringLiteral("stopShortcut");
const QString cancelKey = QStringLiteral("cancelShortcut");
const QString resetKey = QStringLiteral("resetShortcut");

bool matches(const AppShortcut &shortcut, quint16 keyCode, quint64 reducedFlags)
{
    return shortcut.keyCode == keyCode && shortcut.modifiers == reducedFlags;
}

} // namespace

HotkeyManager::HotkeyManager(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_startShortcut(loadShortcut(startKey, AppShortcut::defaultStart))
    , m_stopShortcut(loadShortcut(stopKey, AppShortcut::defaultStop))
    , m_cancelShortcut(loadShortcut(cancelKey, AppShortcut::defaultCancel))
    , m_resetShortcut(loadShortcut(resetKey, AppShortcut::defaultReset))
    , _start(m_startShortcut)
    , _stop(m_stopShortcut)
    , _cancel(m_cancelShortcut)
    , _reset(m_resetShortcut)
{
    sharedManager = this;
}

HotkeyManager::~HotkeyManager()
{
    m_eventTap.reset();
    m_localMonitor.reset();
}

HotkeyManager *HotkeyManager::shared()
{
    return sharedManager.data();
}

void HotkeyManager::setStartShortcut(const AppShortcut &shortcut)
{
    assign(m_startShortcut, _start, shortcut, startKey);
}

void HotkeyManager::setStopShortcut(const AppShortcut &shortcut)
{
    assign(m_stopShortcut, _stop, shortcut, stopKey);
}

void HotkeyManager::setCancelShortcut(const AppShortcut &shortcut)
{
    assign(m_cancelShortcut, _cancel, shortcut, cancelKey);
}

void HotkeyManager::setResetShortcut(const AppShortcut &shortcut)
{
    assign(m_resetShortcut, _reset, shortcut, resetKey);
}

void HotkeyManager::assign(AppShortcut &property, AppShortcut &copy, const AppShortcut &value, const QString &key)
{
    // The signal goes out before the value changes, so receivers still read the old shortcut;
    // updateGrabs() then asks for the new chord if a grab is open.
    Q_EMIT aboutToChange();
    property = value;
    saveShortcut(value, key);
    copy = value;
    updateGrabs();
}

void HotkeyManager::saveShortcut(const AppShortcut &shortcut, const QString &key)
{
    SettingsStore::setData(key, shortcut.toJson());
}

AppShortcut HotkeyManager::loadShortcut(const QString &key, const AppShortcut &fallback)
{
    // A missing entry and JSON that fromJson() rejects both yield the given default rather than an
    // error.
    const auto data = SettingsStore::dataValue(key);
    if (!data)
        return fallback;
    return AppShortcut::fromJson(*data).value_or(fallback);
}

void HotkeyManager::installLocalMonitor()
{
    removeLocalMonitor();
    if (!m_platform.keyMonitor)
        return;
    const QPointer<HotkeyManager> self(this);
    KeyMonitorHandlers handlers;
    // wouldConsume only reports a match without running anything, while keyDown runs the action;
    // both answer false once the manager is gone.
    handlers.wouldConsume = [self](KeyChord chord) {
        return self
            && self->match(chord.keyCode, chord.modifiers, self->m_startShortcut, self->m_stopShortcut,
                   self->m_cancelShortcut, self->m_resetShortcut)
            != Match::none;
    };
    handlers.keyDown
        = [self](KeyChord chord) { return self && self->handleLocalKeyEvent(chord.keyCode, chord.modifiers); };
    m_localMonitor = m_platform.keyMonitor->addKeyDownMonitor(std::move(handlers));
}

void HotkeyManager::removeLocalMonitor()
{
    m_localMonitor.reset();
}

void HotkeyManager::installEventTap()
{
    // A grab replaced by a new one would release the keys that the new one holds.
    m_eventTap.reset();
    KeyGrabHandlers handlers;
    handlers.pressed = [this](KeyChord chord) { handleKeyDown(chord.keyCode, chord.modifiers); };
    handlers.refused = [this](KeyChord chord) { noteRefusedGrab(chord); };
    auto session = m_platform.keyGrab ? m_platform.keyGrab->open(std::move(handlers)) : nullptr;
    if (!session) {
        Logger::log(QStringLiteral("[HotkeyManager] ❌ Key grab creation failed — accessibility may be missing"));
        return;
    }
    m_eventTap = std::move(session);
    // Cleared so that the active message is logged again for this new session once the start chord
    // is held.
    m_announcedActive = false;
    updateGrabs();
}

void HotkeyManager::installEventTapIfTrusted()
{
    // Does nothing while a grab is already open or before a start action has been set.
    if (m_eventTap || !_startAction)
        return;
    if (m_platform.inputTrust && m_platform.inputTrust->isTrusted())
        installEventTap();
    else
        Logger::log(QStringLiteral("[HotkeyManager] Accessibility not granted — key grab not installed"));
}

void HotkeyManager::setRecording(bool isRecording)
{
    m_recording = isRecording;
    updateGrabs();
}

void HotkeyManager::updateGrabs()
{
    if (!m_eventTap)
        return;
    // Outside a recording only the start chord is asked for; stop, cancel and reset are added only
    // while m_recording is true.
    QList<KeyChord> chords {_start.chord()};
    if (m_recording)
        chords << _stop.chord() << _cancel.chord() << _reset.chord();
    // Refusals reported while setGrabbedChords runs are gathered here; the list then replaces the
    // logged refusals, so a chord that stays refused is logged once, and one that was freed and
    // later refused again is logged anew.
    m_refusedInThisUpdate.emplace();
    m_eventTap->setGrabbedChords(chords);
    // A key that was not refused this time is ours now (or no longer wanted): a later refusal
    // is news again.
    m_loggedRefusals = *std::exchange(m_refusedInThisUpdate, std::nullopt);
    // The shortcuts are active once the start shortcut is ours; a refused key is asked for
    // again until its holder lets go.
    if (!m_announcedActive && !m_loggedRefusals.contains(_start.chord())) {
        m_announcedActive = true;
        Logger::log(QStringLiteral("[HotkeyManager] ✅ Key grab installed — global shortcuts active"));
    }
    // At most one retry is pending at a time. Example: the start chord is held elsewhere; each
    // retry a second later asks again, and the first update in which it is not refused empties the
    // list, logs the active message and schedules nothing more.
    if (!m_loggedRefusals.isEmpty() && !m_retryScheduled) {
        m_retryScheduled = true;
        Clock::current().schedule(refusedGrabRetryInterval, this, [this] {
            m_retryScheduled = false;
            updateGrabs();
        });
    }
}

void HotkeyManager::noteRefusedGrab(KeyChord chord)
{
    // The grab is asked for again while it is refused and at every start and end of a
    // recording; a refusal is logged and shown once until it changes.
    if (m_refusedInThisUpdate && !m_refusedInThisUpdate->contains(chord))
        m_refusedInThisUpdate->append(chord);
    // A chord already logged in the previous update is neither logged nor signalled again.
    if (m_loggedRefusals.contains(chord))
        return;
    m_loggedRefusals.append(chord);
    const QString shortcut = shortcutText(AppShortcut {chord.keyCode, chord.modifiers});
    Logger::log(QStringLiteral("[HotkeyManager] ❌ Key grab refused — another application holds %1").arg(shortcut));
    Q_EMIT shortcutUnavailable(QStringLiteral("Another application uses the shortcut %1, so it does not reach "
                                              "Quillvane. Choose another one in Settings › Shortcuts, or free it "
                                              "in that application: Quillvane takes it as soon as it is free.")
                                   .arg(shortcut));
}

HotkeyManager::Match HotkeyManager::match(quint16 keyCode, quint64 flags, const AppShortcut &start,
    const AppShortcut &stop, const AppShortcut &cancel, const AppShortcut &reset) const
{
    // Only the modifier bits in shortcutModifierMask are compared, so any other flag bits in the
    // press do not prevent a match; the remaining bits must then be exactly equal, so ⌃⌥Space does
    // not match a shortcut of plain Space.
    const quint64 reduced = flags & KeyCodes::shortcutModifierMask;
    // Start is tried first, so a stop, cancel or reset shortcut equal to it is never reported.
    if (matches(start, keyCode, reduced))
        return Match::start;
    // Without an _isRecording callback, or while it returns false, only start can match.
    if (!_isRecording || !_isRecording())
        return Match::none;
    if (matches(stop, keyCode, reduced))
        return Match::stop;
    if (matches(cancel, keyCode, reduced))
        return Match::cancel;
    if (matches(reset, keyCode, reduced))
        return Match::reset;
    return Match::none;
}

std::function<void()> HotkeyManager::actionFor(Match match) const
{
    switch (match) {
    case Match::start:
        return _startAction;
    case Match::stop:
        return _stopAction;
    case Match::cancel:
        return _cancelAction;
    case Match::reset:
        return _resetAction;
    case Match::none:
        break;
    }
    return {};
}

// Called by the grab for each grabbed press; returns whether the press matched. The action is
// captured when the press arrives, so setting another action afterwards does not change what this
// press runs.
bool HotkeyManager::handleKeyDown(quint16 keyCode, quint64 flags)
{
    const Match found = match(keyCode, flags, _start, _stop, _cancel, _reset);
    if (found == Match::none)
        return false;
    // Queued, not bound to the manager: the action runs after this press has been handled.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [action = actionFor(found)] {
            if (action)
                action();
        },
        Qt::QueuedConnection);
    return true;
}

// Used by the local monitor; unlike handleKeyDown(), the action runs at once inside the key
// handler, and matching uses the m_ members.
bool HotkeyManager::handleLocalKeyEvent(quint16 keyCode, quint64 flags)
{
    const Match found = match(keyCode, flags, m_startShortcut, m_stopShortcut, m_cancelShortcut, m_resetShortcut);
    if (found == Match::none)
        return false;
    if (const auto action = actionFor(found))
        action();
    return true;
}
