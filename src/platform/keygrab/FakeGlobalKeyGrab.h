#pragma once

#include "GlobalKeyGrab.h"

// A global key grab for tests: `press` plays a key press into the open sessions whose grabbed
// chords contain it; `heldByOthers` lists chords that another client holds.
class FakeGlobalKeyGrab : public GlobalKeyGrab
{
public:
    class Session : public KeyGrabSession
    {
    public:
        Session(FakeGlobalKeyGrab *owner, KeyGrabHandlers handlers)
            : m_owner(owner)
            , m_handlers(std::move(handlers))
        {
            m_owner->m_sessions.append(this);
        }
        ~Session() override { m_owner->m_sessions.removeAll(this); }

        void setGrabbedChords(const QList<KeyChord> &chords) override
        {
            m_chords = chords;
            ++m_owner->grabUpdates;
            for (const KeyChord &chord : chords) {
                if (m_owner->heldByOthers.contains(chord) && m_handlers.refused)
                    m_handlers.refused(chord);
            }
        }
        QList<KeyChord> grabbedChords() const override { return m_chords; }

        // Whether `chord` is grabbed (and not held by another client).
        bool grabs(KeyChord chord) const { return m_chords.contains(chord) && !m_owner->heldByOthers.contains(chord); }
        void deliver(KeyChord chord) const
        {
            if (m_handlers.pressed)
                m_handlers.pressed(chord);
        }

    private:
        FakeGlobalKeyGrab *m_owner;
        KeyGrabHandlers m_handlers;
        QList<KeyChord> m_chords;
    };

    std::unique_ptr<KeyGrabSession> open(KeyGrabHandlers handlers) override
    {
        ++opens;
        if (!available)
            return nullptr;
        return std::make_unique<Session>(this, std::move(handlers));
    }

    // Plays a key press: returns true when a session grabbed it (the focused window never sees
    // it), false when it would reach the focused window.
    bool press(KeyChord chord)
    {
        for (Session *session : m_sessions) {
            if (session->grabs(chord)) {
                session->deliver(chord);
                return true;
            }
        }
        return false;
    }

    // The chords grabbed by the open sessions.
    QList<KeyChord> grabbed() const
    {
        QList<KeyChord> all;
        for (const Session *session : m_sessions)
            all += session->grabbedChords();
        return all;
    }
    int openSessions() const { return static_cast<int>(m_sessions.size()); }

    bool available = true;
    int opens = 0;
    int grabUpdates = 0;
    QList<KeyChord> heldByOthers;

private:
    QList<Session *> m_sessions;
};
