#pragma once

#include <QString>
#include <QTest>

// A mount namespace of the test process's own, in which a test may mount a small tmpfs
// (SmallFileSystem) or make a folder read-only with a bind mount (ReadOnlyBindMount), as root
// and as a normal user alike, and whose mounts nobody outside the process ever sees: they all go
// with the process, also when it crashes.
//
// enter() runs at the very start of main(), before QApplication or any other thread exists: the
// kernel lets only a single-threaded process enter a new user namespace. A normal user enters a
// new user namespace together with the mount namespace and maps its own user and group onto
// themselves: getuid() stays what it was, so D-Bus authentication, the ownership checks of
// runtime folders, the sound server and X11 work as before, while the process holds the right to
// mount inside its own namespaces and no other (the user's files keep their modes for it).
// Programs it starts lose that right when they exec; setuid programs (fusermount) do not work in
// the namespace at all, which is why only the test executables that mount enter it
// (QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS). Root needs the mount namespace only.
//
// Where the machine forbids it (unprivileged user namespaces switched off, or their mounts
// refused), available() says why, and the tests that mount skip with that reason.
class PrivateMountNamespace
{
public:
    static void enter();
    // Whether the test executable called enter().
    static bool attempted();
    // Whether enter() succeeded; when not, `reason` says what the machine refused.
    static bool available(QString *reason);
};

// Skips the test with the reason where the machine forbids the test's own mount namespace; fails
// it when the test executable never tried to enter one (a main() without private mounts).
#define QUILLVANE_REQUIRE_PRIVATE_MOUNTS()                                                                             \
    do {                                                                                                               \
        if (!PrivateMountNamespace::attempted())                                                                       \
            QFAIL("this test mounts: its main() must be QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS");                     \
        QString quillvaneRefusal;                                                                                      \
        if (!PrivateMountNamespace::available(&quillvaneRefusal))                                                      \
            QSKIP(qPrintable(quillvaneRefusal));                                                                       \
    } while (false)
