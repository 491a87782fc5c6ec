/*
 * Registers the application for login start by writing an XDG autostart desktop entry, and
 * unregisters it by deleting that file. The entry's path comes from XDG_CONFIG_HOME. isEnabled
 * reads the file back and parses its main group, while setEnabled builds the text with
 * desktopEntry, whose Exec line execValue escapes in two layers. Writing goes through DurableFile
 * with mode 0644, after the autostart folder has been created.
 */
#include "XdgAutostartLoginItem.h"

#include "platform/files/DurableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString entryFileName = QStringLiteral("quillvane.desktop");

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (the base directory
// specification ignores relative paths).
QString configHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The value of `key` in the [Desktop Entry] group of `text`, trimmed; empty when absent.
QString entryValue(const QString &text, const QString &key)
{
    // Keys count only under the [Desktop Entry] header; any other group header turns matching off
    // until the next header.
    bool inMainGroup = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines that begin with '=', which have no key; the first matching line
        // wins, so a later duplicate key is ignored.
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

// An empty argument falls back to the running program's path; setEnabled later rejects a path that
// is still empty or relative.
XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable)
    : m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable))
{ }

QString XdgAutostartLoginItem::entryPath()
{
    return configHome() + QStringLiteral("/autostart/") + entryFileName;
}

QString XdgAutostartLoginItem::execValue(const QString &executable)
{
    // Inside double quotes, ", `, $ and \ take a backslash.
    QString quoted;
    quoted.reserve(executable.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');

    // Then the rules of every string value: a literal percent sign is "%%" (it would start a
    // field code), and backslashes and control characters are escaped once more.
    QString value;
    value.reserve(quoted.size() + 8);
    // Worked example: /opt/a$b becomes "/opt/a\$b" in the first pass and "/opt/a\\$b" here, since
    // the backslash added there is itself escaped; /x%y becomes "/x%%y".
    for (const QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case '%':
            value += QStringLiteral("%%");
            break;
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QString XdgAutostartLoginItem::desktopEntry(const QString &executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillvane\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(executable));
}

bool XdgAutostartLoginItem::isEnabled() const
{
    QFile file(entryPath());
    // A missing or unreadable entry counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Either marker in the file turns the entry off, even though the file itself still exists.
    if (entryValue(text, QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    if (entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    return true;
}

Status XdgAutostartLoginItem::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        // A dangling symlink reports as not existing but still occupies the name, so it is removed
        // too; with nothing there, unregistering succeeds without a change.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return Status::success();
        QFile file(path);
        if (!file.remove())
            return Status::failure(QStringLiteral("Could not remove %1: %2").arg(path, file.errorString()));
        return Status::success();
    }

    if (m_executable.isEmpty() || !QDir::isAbsolutePath(m_executable))
        return Status::failure(QStringLiteral("The application's own path is unknown."));
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("Could not create the folder %1").arg(folder));
    return DurableFile::write(path, desktopEntry(m_executable).toUtf8(), 0644);
}
