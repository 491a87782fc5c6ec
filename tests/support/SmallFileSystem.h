#pragma once

#include "PrivateMountNamespace.h"
#include "TestSession.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>

// A small file system of the test's own (tmpfs), which a test can fill up to see how writes
// behave on a full disk. It is mounted in the test executable's private mount namespace
// (PrivateMountNamespace), as root or as a normal user; `mount` says why it failed. Unmounted
// when the object goes.
class SmallFileSystem
{
public:
    // On a temporary folder of its own.
    SmallFileSystem();
    // Over `folder`, which exists, hiding what the folder holds while it is mounted.
    explicit SmallFileSystem(const QString &folder);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Mounts a tmpfs of `bytes` (rounded up to whole pages). False with the reason in `error`.
    bool mount(qint64 bytes, QString *error);
    QString path() const { return m_folder; }

    // Takes every free byte with a filler file; false when that file could not be written.
    bool fill();
    // Gives back `bytes` of the filler file.
    bool release(qint64 bytes);
    qint64 freeBytes() const;

private:
    QString fillerPath() const { return path() + QStringLiteral("/.filler"); }

    std::optional<QTemporaryDir> m_ownFolder;
    QString m_folder;
    bool m_mounted = false;
};

// Mounts `fileSystem` with `bytes`. Skips the test where the machine forbids the private mount
// namespace; any other failure skips it outside the test session and fails it inside.
#define QUILLVANE_MOUNT_SMALL_FILE_SYSTEM(fileSystem, bytes)                                                           \
    do {                                                                                                               \
        QUILLVANE_REQUIRE_PRIVATE_MOUNTS();                                                                            \
        QString quillvaneMountError;                                                                                   \
        if (!(fileSystem).mount((bytes), &quillvaneMountError)) {                                                      \
            if (insideTestSession())                                                                                   \
                QFAIL(qPrintable(quillvaneMountError));                                                                \
            QSKIP(qPrintable(quillvaneMountError));                                                                    \
        }                                                                                                              \
    } while (false)
