#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <vector>

// Points HOME, the XDG folders and TMPDIR at a fresh temporary folder, made in the temporary
// folder in force, for the lifetime of the object, and selects the offscreen platform when there
// is no display; every variable it set is as it was again when the object goes. When that folder
// cannot be made, the environment stays untouched and isValid() is false: the caller fails
// rather than running in a home at the root of the file system. Create it before the
// QApplication.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    bool isValid() const { return m_dir.has_value(); }
    // Why the folder could not be made.
    QString errorString() const { return m_error; }
    // Empty when the home is not valid.
    QString path() const { return m_dir ? m_dir->path() : QString(); }

    // Sets the organization and application names that the settings store uses.
    static void configureApplication();

private:
    void set(const char *variable, const QByteArray &value);

    struct PreviousValue
    {
        QByteArray variable;
        bool wasSet = false;
        QByteArray value;
    };

    std::optional<QTemporaryDir> m_dir;
    QString m_error;
    std::vector<PreviousValue> m_previous;
};

// What a test can need of the test session (scripts/test-session).
enum class SessionFeature { display, windowManager, soundServer, accessibilityBus };

// Whether `feature` is there. When it is not, `reason` says what is missing. Inside the test
// session (QUILLVANE_TEST_SESSION=1) a missing feature is a failure, elsewhere a skip.
bool sessionHas(SessionFeature feature, QString *reason);
// Whether `program`, one that scripts/setup installs, is on the PATH; `reason` as above.
bool sessionHasProgram(const QString &program, QString *reason);
bool insideTestSession();

// Skips the test with a clear message where the feature is missing on a developer's machine;
// fails it inside the test session, where everything must be there.
#define QUILLVANE_REQUIRE(feature)                                                                                     \
    do {                                                                                                               \
        QString quillvaneMissing;                                                                                      \
        if (!sessionHas(feature, &quillvaneMissing)) {                                                                 \
            if (insideTestSession())                                                                                   \
                QFAIL(qPrintable(quillvaneMissing));                                                                   \
            QSKIP(qPrintable(quillvaneMissing + QStringLiteral(" (run inside scripts/test-session)")));                \
        }                                                                                                              \
    } while (false)

// The same for a program that a test drives.
#define QUILLVANE_REQUIRE_PROGRAM(program)                                                                             \
    do {                                                                                                               \
        QString quillvaneMissing;                                                                                      \
        if (!sessionHasProgram(program, &quillvaneMissing)) {                                                          \
            if (insideTestSession())                                                                                   \
                QFAIL(qPrintable(quillvaneMissing));                                                                   \
            QSKIP(qPrintable(quillvaneMissing));                                                                       \
        }                                                                                                              \
    } while (false)
