#include "TestSession.h"

#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

void setPath(const char *variable, const QString &path)
{
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

TestHome::TestHome()
{
    const QString root = m_dir.path();
    setPath("HOME", root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/home/Documents"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setPath("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setPath("TMPDIR", root + QStringLiteral("/tmp"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        setPath("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        QFile::setPermissions(
            root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

TestHome::~TestHome() = default;

void TestHome::configureApplication()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(SettingsStore::organizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(SettingsStore::applicationName));
}

bool insideTestSession()
{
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
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            return missing(QStringLiteral("no X11 display"));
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
        if (QProcess::execute(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("--print-reply"),
                    QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")})
            != 0)
            return missing(QStringLiteral("no AT-SPI accessibility bus"));
        return true;
    }
    return false;
}
