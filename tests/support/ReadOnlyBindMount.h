#pragma once

#include <QString>

// Makes an existing folder read-only in place for as long as the object lives: a read-only bind
// mount of the folder onto itself. Root ignores file modes, so this is how a test shows a folder
// that refuses to let go of its files. Mounting needs root: `mount` says why it failed, and the
// test skips outside the test session and fails inside it.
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

#define QUILLVANE_MOUNT_READ_ONLY(bindMount, folder)                                                                   \
    do {                                                                                                               \
        QString quillvaneMountError;                                                                                   \
        if (!(bindMount).mount((folder), &quillvaneMountError)) {                                                      \
            if (insideTestSession())                                                                                   \
                QFAIL(qPrintable(quillvaneMountError));                                                                \
            QSKIP(qPrintable(quillvaneMountError));                                                                    \
        }                                                                                                              \
    } while (false)
