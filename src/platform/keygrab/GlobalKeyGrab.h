#pragma once

#include <QHashFunctions>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

// One key with the modifiers that must be held: a key code and the four modifier bits of
// KeyCodes.
struct KeyChord
{
    quint16 keyCode = 0;
    quint64 modifiers = 0;

    friend bool operator==(const KeyChord &, const KeyChord &) = default;
    friend size_t qHash(const KeyChord &chord, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, chord.keyCode, chord.modifiers);
    }
};

// What an open global key grab reports.
struct KeyGrabHandlers
{
    // A grabbed chord was pressed (once per press, auto-repeat included). The key press has been
    // taken from the focused application.
    std::function<void(KeyChord chord)> pressed;
    // Another client holds a key that was to be grabbed (with some or all lock combinations).
    // Reported at every attempt while that lasts.
    std::function<void(KeyChord chord)> refused;
};

// An open global key grab. Destroying it releases every grabbed key and stops the reports.
class KeyGrabSession
{
public:
    virtual ~KeyGrabSession() = default;

    // Grabs exactly `chords` from now on: keys no longer listed are released, new ones grabbed,
    // and a listed key that an earlier attempt could not grab entirely is tried again.
    virtual void setGrabbedChords(const QList<KeyChord> &chords) = 0;
    // The chords asked for by the last setGrabbedChords.
    virtual QList<KeyChord> grabbedChords() const = 0;
};

// Takes chosen key presses from the whole desktop session, whichever window has the focus, before
// they reach that window.
class GlobalKeyGrab
{
public:
    virtual ~GlobalKeyGrab() = default;

    // Opens a grab that reports to `handlers`, or returns nothing where the session offers no
    // global key grab.
    virtual std::unique_ptr<KeyGrabSession> open(KeyGrabHandlers handlers) = 0;
};
