#pragma once

#include <QString>

// The real English-only tiny Whisper model in whisper.cpp's format, as scripts/setup converts
// it. QUILLVANE_REAL_MODEL points the tests at another copy.
class RealWhisperModel
{
public:
    static QString file();

    // Whether the file is there; when it is not, `reason` says what is missing and how to get it.
    static bool available(QString *reason);

    // Puts the model at `path` (a link to the file, its folders created) where the app looks
    // for a downloaded model. False with a reason when it cannot.
    static bool installAt(const QString &path, QString *error);
};

// Skips a test that needs the real model where it is missing on a developer's machine; fails it
// inside the test session, where scripts/setup must have provided it.
#define QUILLVANE_REQUIRE_REAL_MODEL()                                                                                 \
    do {                                                                                                               \
        QString quillvaneMissing;                                                                                      \
        if (!RealWhisperModel::available(&quillvaneMissing)) {                                                         \
            if (insideTestSession())                                                                                   \
                QFAIL(qPrintable(quillvaneMissing));                                                                   \
            QSKIP(qPrintable(quillvaneMissing));                                                                       \
        }                                                                                                              \
    } while (false)
