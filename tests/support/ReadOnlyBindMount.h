#pragma once

#include "PrivateMountNamespace.h"
#include "TestSession.h"

#include <QString>

// Makes an existing folder read-only in place for as long as the object lives: a read-only bind
// mount of the folder onto itself. Root ignores file modes, so this is how a test shows a folder
// that refuses to let go of its files, for root and a normal user alike. It is mounted in the
// test executable's private mount namespace (PrivateMountNamespace); `mount` says why it failed.
class ReadOnlyBindMount
{
public:
    ReadOnlyBindMount() = default;
    ~ReadOnlyBindMount();
    ReadOnlyBindMount(const ReadOnlyBindMount &) = delete;
    ReadOnlyBindMount &operator=(const ReadOnlyBindMount &) = delete;

    // False with the reason in `error`.
    bool mount(const QString &folder, QString *error);

private:
    QString m_folder;
};

// Skips the test where the machine forbids the private mount namespace; any other failure skips
// it outside the test session and fails it inside.
#define QUILLVANE_MOUNT_READ_ONLY(bindMount, folder)                                                                   \
    do {                                                                                                               \
        QUILLVANE_REQUIRE_PRIVATE_MOUNTS();                                                                            \
        QString quillvaneMountError;                                                                                   \
        if (!(bindMount).mount((folder), &quillvaneMountError)) {                                                      \
            if (insideTestSession())                                                                                   \
                QFAIL(qPrintable(quillvaneMountError));                                                                \
            QSKIP(qPrintable(quillvaneMountError));                                                                    \
        }                                                                                                              \
    } while (false)
