#pragma once

#include "GlobalKeyGrab.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>

#include <xcb/xcb.h>

// One open grab of X11GlobalKeyGrab.
class X11KeyGrabSession : public KeyGrabSession, private QAbstractNativeEventFilter
{
public:
    X11KeyGrabSession(xcb_connection_t *connection, xcb_window_t root, KeyGrabHandlers handlers);
    ~X11KeyGrabSession() override;

    void setGrabbedChords(const QList<KeyChord> &chords) override;
    QList<KeyChord> grabbedChords() const override { return m_wanted; }

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // Grabs `chord` with every lock combination that is not grabbed yet; reports a refusal when
    // another client holds one of them.
    void grab(KeyChord chord);
    void ungrab(KeyChord chord);
    void updateLockCombinations();
    void renewGrabs();
    bool isMappingChange(const xcb_generic_event_t *event) const;

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    KeyGrabHandlers m_handlers;
    QList<KeyChord> m_wanted;
    // The grabbed chords, each with the lock combinations that are ours.
    QHash<KeyChord, QList<quint16>> m_held;
    QList<quint16> m_lockCombinations;
    quint8 m_xkbFirstEvent = 0;
    bool m_renewQueued = false;
    QObject m_context;
};
