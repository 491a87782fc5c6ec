// Dictated text pasted into real terminal emulators: xterm, which pastes the PRIMARY selection with
// Shift+Insert and has no binding for Ctrl+Shift+V, and lxterminal, a VTE terminal that pastes the
// clipboard with Ctrl+Shift+V. A program inside the terminal copies every byte it reads to a file.
#include "TestMain.h"

#include "InsertionSession.h"
#include "TextWindowProcess.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString dictated = QStringLiteral("Grüße 🎉 done");

// A terminal emulator running `cat` on a raw terminal line, so that pasted bytes reach the
// output file as they arrive, without a newline.
class TerminalProcess
{
public:
    ~TerminalProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts the terminal `program` with `arguments` and, inside it, the shell command that
    // `withCommand` adds to the arguments; true once its window is active and `cat` reads.
    bool start(
        const QString &program, const QStringList &arguments, QStringList (*withCommand)(const QString &shellCommand))
    {
        const QString shellCommand = QStringLiteral("stty raw -echo && : > %1 && exec cat > %2")
                                         .arg(m_dir.filePath(QStringLiteral("ready")), outputPath());
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(program, arguments + withCommand(shellCommand));
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor(
            [this] {
                const auto active = X11WindowSystem().activeApplication();
                return QFile::exists(m_dir.filePath(QStringLiteral("ready"))) && active
                    && active->processId == m_process.processId();
            },
            20000);
    }

    QString received() const
    {
        QFile file(outputPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString outputPath() const { return m_dir.filePath(QStringLiteral("received")); }

    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace

class TestTerminalPasteSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictatedTextArrivesOnceInATerminal_data()
    {
        using WithCommand = QStringList (*)(const QString &);
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<WithCommand>("withCommand");
        QTest::addColumn<QString>("keystroke");
        // xterm reads UTF-8 only when told so, whatever the locale.
        QTest::newRow("xterm")
            << QStringLiteral("xterm") << QStringList {QStringLiteral("-u8")}
            << WithCommand([](const QString &command) {
                   return QStringList {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), command};
               })
            << QStringLiteral("Shift+Insert");
        QTest::newRow("lxterminal (VTE)")
            << QStringLiteral("lxterminal") << QStringList {QStringLiteral("--no-remote")}
            << WithCommand([](const QString &command) {
                   return QStringList {QStringLiteral("--command=sh -c '%1'").arg(command)};
               })
            << QStringLiteral("Ctrl+Shift+V");
    }

    void dictatedTextArrivesOnceInATerminal()
    {
        using WithCommand = QStringList (*)(const QString &);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(WithCommand, withCommand);
        QFETCH(QString, keystroke);
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            const QString missing = program + QStringLiteral(" is not installed (scripts/setup installs it)");
            if (insideTestSession())
                QFAIL(qPrintable(missing));
            QSKIP(qPrintable(missing));
        }

        TerminalProcess terminal;
        QVERIFY2(terminal.start(program, arguments, withCommand), "the terminal did not come up");
        LogRecorder log;
        auto injector = makeSessionInjector();
        injector->rememberTargetApp();
        OtherWindow other;
        QVERIFY(other.bringToFront());

        injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.received(), dictated, 10000);
        const QString sent = QStringLiteral("[TextInjector] ✅ %1 sent to frontmost app").arg(keystroke);
        QTRY_VERIFY2_WITH_TIMEOUT(log.lines.contains(sent), qPrintable(log.lines.join(u'\n')), 10000);
        QVERIFY(!log.lines.contains(QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text")));
        // Nothing arrives twice, and no control character comes after it.
        QTest::qWait(1000);
        QCOMPARE(terminal.received(), dictated);
        QVERIFY(!anyKeyDown());
    }
};

QUILLVANE_TEST_MAIN(TestTerminalPasteSession)
#include "test_terminal_paste_session.moc"
