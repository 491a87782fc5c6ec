/*
 * Checks the XDG autostart login item: where its desktop entry lives, and how the program path is
 * quoted and escaped into the Exec value. It also checks how the entry is written, read and
 * removed, and how entries turned off by Hidden or X-GNOME-Autostart-enabled count. Finally it
 * checks how failures, a full disk among them, are reported while the entry already there is kept.
 * The helpers below read and write the entry file directly, and init removes it so each test
 * starts unregistered.
 */
#include "SmallFileSystem.h"
#include "TestMain.h"

#include "platform/loginitem/FakeLoginItem.h"
#include "platform/loginitem/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Reads the program of an Exec value back the way a desktop reads it: first the escapes of
// string values, then the quoting of arguments, then "%%".
QString programOfExec(const QString &value)
{
    // First pass: a backslash and the next character become one character, with n, t, r and s
    // naming newline, tab, carriage return and space, and any other character standing for itself;
    // a trailing lone backslash is kept as it is.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == QLatin1Char('n'))
                unescaped += QLatin1Char('\n');
            else if (next == QLatin1Char('t'))
                unescaped += QLatin1Char('\t');
            else if (next == QLatin1Char('r'))
                unescaped += QLatin1Char('\r');
            else if (next == QLatin1Char('s'))
                unescaped += QLatin1Char(' ');
            else
                unescaped += next;
        } else {
            unescaped += c;
        }
    }
    // The program of an unquoted value ends at its first space.
    if (!unescaped.startsWith(QLatin1Char('"')))
        return unescaped.section(QLatin1Char(' '), 0, 0).replace(QStringLiteral("%%"), QStringLiteral("%"));
    // Second pass, inside the quotes, where a backslash makes the next character literal. For the
    // double quote row, the two backslashes before the inner quote become one in the first pass,
    // and that one makes the inner quote literal here, giving back /opt/a"b/quillvane.
    QString program;
    for (qsizetype i = 1; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            program += unescaped.at(++i);
        } else if (c == QLatin1Char('"')) {
            // Text after the closing quote, or a missing closing quote, returns a marker that
            // equals no executable in the data, so the comparison fails and shows why.
            if (i != unescaped.size() - 1)
                return QStringLiteral("<text after the closing quote>");
            return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
        } else {
            program += c;
        }
    }
    return QStringLiteral("<unterminated quote>");
}

QString readEntry()
{
    QFile file(XdgAutostartLoginItem::entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeEntry(const QString &text)
{
    // Creates the autostart folder first, because init only removes the file.
    QDir().mkpath(QFileInfo(XdgAutostartLoginItem::entryPath()).absolutePath());
    QFile file(XdgAutostartLoginItem::entryPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(XdgAutostartLoginItem::entryPath()); }

    void entryLivesInTheConfigHomesAutostartFolder()
    {
        QCOMPARE(XdgAutostartLoginItem::entryPath(),
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/quillvane.desktop"));

        // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "relative/config");
        const QString fallback = XdgAutostartLoginItem::entryPath();
        // The old value is put back before comparing, because a failing QCOMPARE returns at once
        // and would leave the relative value for later tests.
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(fallback, QDir::homePath() + QStringLiteral("/.config/autostart/quillvane.desktop"));
    }

    void execValueQuotesAndEscapes_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/usr/bin/quillvane"
                               << "\"/usr/bin/quillvane\"";
        QTest::newRow("space") << "/opt/My Apps/quillvane"
                               << "\"/opt/My Apps/quillvane\"";
        QTest::newRow("double quote") << "/opt/a\"b/quillvane"
                                      << "\"/opt/a\\\\\"b/quillvane\"";
        // The entry holds four backslashes: the string pass reduces them to two, and the quote
        // pass reduces those to the single backslash of the path.
        QTest::newRow("backslash") << "/opt/a\\b/quillvane"
                                   << "\"/opt/a\\\\\\\\b/quillvane\"";
        QTest::newRow("dollar and backtick") << "/opt/$HOME`x`/q"
                                             << "\"/opt/\\\\$HOME\\\\`x\\\\`/q\"";
        // A literal percent is doubled so a desktop does not read it, or the %f below, as a field
        // code.
        QTest::newRow("percent") << "/opt/100%/quillvane"
                                 << "\"/opt/100%%/quillvane\"";
        QTest::newRow("field code lookalike") << "/opt/%f/quillvane"
                                              << "\"/opt/%%f/quillvane\"";
        // Newline and tab are written as two-character escapes, which keeps the entry on one line.
        QTest::newRow("newline and tab") << "/opt/a\nb\tc/q"
                                         << "\"/opt/a\\nb\\tc/q\"";
        QTest::newRow("non-ASCII") << "/home/zoë/Programme/quillvane"
                                   << "\"/home/zoë/Programme/quillvane\"";
    }

    void execValueQuotesAndEscapes()
    {
        QFETCH(QString, executable);
        QFETCH(QString, expected);
        const QString value = XdgAutostartLoginItem::execValue(executable);
        QCOMPARE(value, expected);
        // The single line of the entry reads back as the very same program.
        QVERIFY(!value.contains(QLatin1Char('\n')));
        QCOMPARE(programOfExec(value), executable);
    }

    void registersAndUnregisters()
    {
        XdgAutostartLoginItem item(QStringLiteral("/opt/Quill Vane/bin/quillvane"));
        QVERIFY(!item.isEnabled());
        // Unregistering what is not registered succeeds.
        QVERIFY(item.setEnabled(false));

        const Status enabled = item.setEnabled(true);
        QVERIFY2(enabled.ok(), qPrintable(enabled.error()));
        QVERIFY(item.isEnabled());
        // The whole file is compared, so adding, removing or reordering any key in the written
        // entry breaks this check.
        QCOMPARE(readEntry(),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillvane\nExec=\"/opt/Quill Vane/bin/quillvane\"\n"
                           "Terminal=false\nX-GNOME-Autostart-enabled=true\n"));
        // Registering again rewrites the same entry.
        QVERIFY(item.setEnabled(true));
        QVERIFY(item.isEnabled());

        // Another reader (the settings window's toggle) sees the same registration.
        XdgAutostartLoginItem other;
        QVERIFY(other.isEnabled());

        QVERIFY(item.setEnabled(false));
        // Unregistering deletes the file rather than marking it Hidden, and a second instance then
        // reads it as unregistered.
        QVERIFY(!QFileInfo::exists(XdgAutostartLoginItem::entryPath()));
        QVERIFY(!other.isEnabled());
    }

    void defaultsToTheRunningExecutable()
    {
        XdgAutostartLoginItem item;
        QVERIFY(item.setEnabled(true));
        // A default-constructed item uses QCoreApplication::applicationFilePath, quoted the same
        // way as an explicit path.
        QVERIFY(readEntry().contains(QStringLiteral("Exec=")
            + XdgAutostartLoginItem::execValue(QCoreApplication::applicationFilePath()) + "\n"));
    }

    void entriesTurnedOffCountAsNotRegistered_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ours") << XdgAutostartLoginItem::desktopEntry(QStringLiteral("/usr/bin/q")) << true;
        QTest::newRow("hidden") << "[Desktop Entry]\nType=Application\nExec=q\nHidden=true\n" << false;
        QTest::newRow("disabled by the desktop") << "[Desktop Entry]\nExec=q\nX-GNOME-Autostart-enabled=false\n"
                                                 << false;
        // Hidden counts only in the [Desktop Entry] group, so the reader must track which group
        // each key falls in. Exec=q also shows that any entry at this path that is not turned off
        // counts as registered, whatever program it names.
        QTest::newRow("hidden only in another group") << "[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n"
                                                      << true;
        // Spaces around the equals sign still read as Hidden=true.
        QTest::newRow("spaces around the key") << "[Desktop Entry]\nHidden = true\n" << false;
    }

    void entriesTurnedOffCountAsNotRegistered()
    {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        writeEntry(entry);
        QCOMPARE(XdgAutostartLoginItem().isEnabled(), enabled);
        // Registering replaces a hidden entry with one that starts the application.
        XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quillvane"));
        QVERIFY(item.setEnabled(true));
        QVERIFY(item.isEnabled());
    }

    void failuresAreReported()
    {
        // A file where the autostart folder belongs: nothing can be written there.
        const QString folder = QFileInfo(XdgAutostartLoginItem::entryPath()).absolutePath();
        QDir(folder).removeRecursively();
        // Only the parent of the autostart folder is created, and a plain file then takes the
        // folder's name; the braces close that file before the item tries to write.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        XdgAutostartLoginItem item(QStringLiteral("/usr/bin/quillvane"));
        const Status status = item.setEnabled(true);
        QVERIFY(!status.ok());
        // The error must name the folder that could not be made.
        QVERIFY(status.error().contains(folder));
        QVERIFY(!item.isEnabled());
        // The blocking file is removed so later tests can create the folder.
        QFile::remove(folder);

        // Without an absolute program path there is nothing to start.
        XdgAutostartLoginItem relative(QStringLiteral("quillvane"));
        QVERIFY(!relative.setEnabled(true).ok());
        QVERIFY(!relative.isEnabled());
    }

    // On a full disk the entry that was there stays whole and the failure names the cause.
    void fullDiskKeepsTheEntryAndReportsTheFailure()
    {
        SmallFileSystem disk;
        QUILLVANE_MOUNT_SMALL_FILE_SYSTEM(disk, 64 * 1024);
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
        // The guard restores XDG_CONFIG_HOME even when a check below returns early.
        const auto restore = qScopeGuard([configHome] { qputenv("XDG_CONFIG_HOME", configHome); });

        QVERIFY(XdgAutostartLoginItem(QStringLiteral("/opt/old/quillvane")).setEnabled(true));
        const QString before = readEntry();
        QVERIFY(before.contains(QStringLiteral("/opt/old/quillvane")));
        QVERIFY(disk.fill());

        const Status status = XdgAutostartLoginItem(QStringLiteral("/usr/bin/quillvane")).setEnabled(true);
        QVERIFY(!status.ok());
        QVERIFY2(status.error().contains(QStringLiteral("No space left on device")), qPrintable(status.error()));
        // The old entry is unchanged and alone in its folder: the failed write left no truncated
        // entry and no other file beside it.
        QCOMPARE(readEntry(), before);
        QCOMPARE(
            QDir(QFileInfo(XdgAutostartLoginItem::entryPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("quillvane.desktop")});
    }

    void fakeKeepsStateAndFails()
    {
        FakeLoginItem fake;
        QVERIFY(fake.setEnabled(true));
        QVERIFY(fake.isEnabled());
        // Setting failure makes the next call fail with that text and leaves the state as it was,
        // while requests still records every call, the failed one included.
        fake.failure = QStringLiteral("denied");
        const Status status = fake.setEnabled(false);
        QCOMPARE(status.error(), QStringLiteral("denied"));
        QVERIFY(fake.isEnabled());
        QCOMPARE(fake.requests, (QList<bool> {true, false}));
    }
};

QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestLoginItem)
#include "test_login_item.moc"
