/*
 * Gives each test executable its own home and reports which parts of the test session are present.
 * The TestHome constructor makes a temporary folder and points the environment into it through
 * set(), which records each variable's earlier state in m_previous. The destructor replays that
 * record to restore them. The session checks look only at the environment, the PATH, the Qt
 * platform and the exit codes of helper commands, and say why a feature is missing.
 */
#include "TestSession.h"

#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

TestHome::TestHome()
{
    // Qt reads a TMPDIR that does not exist as an empty temporary folder, which would put the
    // home at the root of the file system.
    const QString temporaryFolder = QDir::tempPath();
    if (temporaryFolder.isEmpty()) {
        m_error = QStringLiteral("cannot make a test home: the temporary folder %1 does not exist")
                      .arg(qEnvironmentVariable("TMPDIR"));
        return;
    }
    // QTemporaryDir replaces the XXXXXX with random characters, so test executables running at
    // once each get a folder of their own.
    m_dir.emplace(temporaryFolder + QStringLiteral("/home-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a test home in %1: %2").arg(temporaryFolder, m_dir->errorString());
        // Resetting the optional is what makes isValid() false; no variable has been set yet, so
        // the environment stays as it was.
        m_dir.reset();
        return;
    }
    const QString root = m_dir->path();
    const auto setPath = [this](const char *variable, const QString &path) {
        // Each folder is made before its variable points at it.
        QDir().mkpath(path);
        set(variable, QFile::encodeName(path));
    };
    setPath("HOME", root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/home/Documents"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setPath("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    // tempPath() was already read above, so this change affects only later temporary files, which
    // then land inside the home.
    setPath("TMPDIR", root + QStringLiteral("/tmp"));
    // A runtime folder the session already gives is kept; a fresh one is limited to its owner, as
    // the XDG rules require of a runtime folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        setPath("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        QFile::setPermissions(
            root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A display or an explicit QT_QPA_PLATFORM takes precedence; only without both does the test
    // use offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        set("QT_QPA_PLATFORM", "offscreen");
}

TestHome::~TestHome()
{
    // Backwards, so that a variable set twice ends as it was first.
    for (auto it = m_previous.crbegin(); it != m_previous.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->variable.constData(), it->value);
        else
            qunsetenv(it->variable.constData());
    }
}

void TestHome::set(const char *variable, const QByteArray &value)
{
    // Each call appends, even for a variable already recorded, so the list keeps every earlier
    // state in order.
    m_previous.push_back({QByteArray(variable), qEnvironmentVariableIsSet(variable), qgetenv(variable)});
    qputenv(variable, value);
}

void TestHome::configureApplication()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(SettingsStore::organizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(SettingsStore::applicationName));
}

bool insideTestSession()
{
    // Only the exact value 1 counts; any other value, or none, means outside the session.
    return qEnvironmentVariable("QUILLVANE_TEST_SESSION") == QLatin1String("1");
}

bool sessionHasProgram(const QString &program, QString *reason)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return true;
    if (reason)
        *reason = program + QStringLiteral(" is not installed (scripts/setup installs it)");
    return false;
}

bool sessionHas(SessionFeature feature, QString *reason)
{
    const auto missing = [reason](const QString &what) {
        if (reason)
            *reason = what;
        return false;
    };
    switch (feature) {
    case SessionFeature::display:
    case SessionFeature::windowManager:
        // A DISPLAY alone is not enough when Qt runs on another platform such as offscreen.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            return missing(QStringLiteral("no X11 display"));
        // grep exits 0 only when xprop printed a window id, so a missing property and a failing
        // xprop both count as no window manager.
        if (feature == SessionFeature::windowManager
            && QProcess::execute(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'")})
                != 0)
            return missing(QStringLiteral("no EWMH window manager on the display"));
        return true;
    case SessionFeature::soundServer:
        if (qEnvironmentVariableIsEmpty("QUILLVANE_TEST_SPEAKER"))
            return missing(QStringLiteral("no test sound server with a virtual microphone"));
        return true;
    case SessionFeature::accessibilityBus:
        // The bus counts as present only when dbus-send exits 0 after asking org.a11y.Bus on the
        // session bus for its address.
        if (QProcess::execute(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("--print-reply"),
                    QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")})
            != 0)
            return missing(QStringLiteral("no AT-SPI accessibility bus"));
        return true;
    }
    return false;
}
