// Dictated text pasted into real editors whose keys differ from the usual Ctrl+V: Emacs, where
// Ctrl+V scrolls and Shift+Insert yanks the clipboard, and gvim, where every paste keystroke
// changes the user's text in some mode, so the text is left on the clipboard for the user.
#include "TestMain.h"

#include "FileText.h"
#include "InsertionSession.h"
#include "TextWindowProcess.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Plain ASCII: the editors' encoding follows the session's locale.
const QString dictated = QStringLiteral("dictated into the editor");

// An application window as a child process; killed when the object goes.
class ApplicationProcess
{
public:
    ~ApplicationProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts `program` and waits until its window is the active one; editors can be slow to
    // start on a busy machine.
    bool start(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor(
            [this] {
                const auto active = X11WindowSystem().activeApplication();
                return active && active->processId == m_process.processId();
            },
            60000);
    }

    bool isActive() const
    {
        const auto active = X11WindowSystem().activeApplication();
        return active && active->processId == m_process.processId();
    }

private:
    QProcess m_process;
};

// Types with xdotool (XTEST) while this process keeps serving its clipboard to the editor.
bool typeKeys(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(10000))
        return false;
    QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 20000);
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace

class TestEditorPasteSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emacsYanksTheTextFromShiftInsert()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("emacs"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        ApplicationProcess emacs;
        QVERIFY2(emacs.start(QStringLiteral("emacs"), {QStringLiteral("-Q"), QStringLiteral("--no-splash"), path}),
            "emacs did not come up");
        PendingInsertion pending;
        QVERIFY(pending.other.bringToFront());

        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        const QString sent = QStringLiteral("[TextInjector] ✅ Shift+Insert sent to frontmost app");
        QTRY_VERIFY2_WITH_TIMEOUT(pending.log.lines.contains(sent), qPrintable(pending.log.lines.join(u'\n')), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(emacs.isActive(), 10000);
        // Saved by Emacs itself: the buffer holds the text once, nothing scrolled it away. Emacs
        // yanks once it has fetched the clipboard, so the save is tried until it has something.
        // Text mode ends the file with a newline.
        const QString expected = dictated + QLatin1Char('\n');
        const QDeadlineTimer deadline(15000);
        while (fileText(path) != expected && !deadline.hasExpired()) {
            QVERIFY(typeKeys({QStringLiteral("key"), QStringLiteral("ctrl+x"), QStringLiteral("ctrl+s")}));
            QTest::qWait(300);
        }
        QCOMPARE(fileText(path), expected);
        QVERIFY2(!pending.log.lines.join(u'\n').contains(QStringLiteral("did not take")),
            qPrintable(pending.log.lines.join(u'\n')));
        QVERIFY(!anyKeyDown());
    }

    void gvimGetsNoKeystrokeAndTheUserIsToldHowToPaste()
    {
        QUILLVANE_REQUIRE(SessionFeature::windowManager);
        QUILLVANE_REQUIRE_PROGRAM(QStringLiteral("gvim"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        const QString copy = dir.filePath(QStringLiteral("copy.txt"));
        const QString pasted = dir.filePath(QStringLiteral("pasted.txt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("before\n");
        }
        // No user configuration, in the foreground (the process is the window's), in Insert mode.
        ApplicationProcess gvim;
        QVERIFY2(gvim.start(QStringLiteral("gvim"),
                     {QStringLiteral("-u"), QStringLiteral("NONE"), QStringLiteral("-U"), QStringLiteral("NONE"),
                         QStringLiteral("-N"), QStringLiteral("-f"), QStringLiteral("-c"),
                         QStringLiteral("startinsert"), path}),
            "gvim did not come up");
        PendingInsertion pending;
        QStringList notices;
        pending.injector->setNoticeHandler([&notices](const QString &message) { notices << message; });
        QVERIFY(pending.other.bringToFront());

        pending.injector->insertText(dictated, TextInjectionMethod::automatic);
        QTRY_VERIFY_WITH_TIMEOUT(!pending.injector->previousApp(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(gvim.isActive(), 10000);
        QCOMPARE(pending.log.lines.filter(QStringLiteral("sent to frontmost app")), QStringList {});
        QVERIFY2(pending.log.lines.contains(QStringLiteral(
                     "[TextInjector] ⚠️ No safe paste keystroke for Gvim — the text stays on the clipboard")),
            qPrintable(pending.log.lines.join(u'\n')));
        QCOMPARE(notices,
            QStringList {QStringLiteral("The text is on the clipboard. Paste it in Gvim with \"+p in Normal mode, "
                                        "Ctrl+R + in Insert mode.")});
        QCOMPARE(QGuiApplication::clipboard()->text(), dictated);

        // The user's next keys keep their meaning: Escape leaves Insert mode and the command
        // writes the untouched buffer.
        QVERIFY(typeKeys({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(typeKeys({QStringLiteral("type"), QStringLiteral(":w ") + copy + QLatin1Char('\n')}));
        QTRY_COMPARE_WITH_TIMEOUT(fileText(copy), QStringLiteral("before\n"), 10000);
        // And the notice's way of pasting works.
        QVERIFY(typeKeys({QStringLiteral("type"), QStringLiteral("\"+P:w ") + pasted + QLatin1Char('\n')}));
        QTRY_COMPARE_WITH_TIMEOUT(fileText(pasted), dictated + QStringLiteral("before\n"), 10000);
    }
};

QUILLVANE_TEST_MAIN(TestEditorPasteSession)
#include "test_editor_paste_session.moc"
