/*
 * Runs Mousepad on one document and reads its text back through the file on disk. start() launches
 * the editor, and waitUntilActive() remembers its window once the active window belongs to the
 * editor's process. activate() and isActive() compare the active window against that remembered
 * one, so waitUntilActive() must succeed before either can return true. savedText() presses Ctrl+S
 * in that window and reads the file, and saveUntil() repeats this until the text matches.
 */
#include "EditorWindow.h"

#include "DesktopTools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>

EditorWindow::EditorWindow(QString documentPath)
    : m_documentPath(std::move(documentPath))
{ }

EditorWindow::~EditorWindow()
{
    // The kill is followed by a wait, so the child is reaped before the QProcess goes.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool EditorWindow::start(QString *error)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QStringLiteral("mousepad"), {m_documentPath});
    if (!m_process.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("mousepad: ") + m_process.errorString();
        return false;
    }
    return true;
}

bool EditorWindow::waitUntilActive(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // A missing active window or pid gives an empty optional, which never equals the process
        // id. The loop also stops as soon as the editor exits.
        if (DesktopTools::activeWindowProcess() == m_process.processId()) {
            m_window = DesktopTools::activeWindow();
            // This is false when the window vanished between the two queries.
            return m_window.has_value();
        }
        QThread::msleep(100);
    }
    return false;
}

bool EditorWindow::isActive() const
{
    return m_window && DesktopTools::activeWindow() == m_window;
}

bool EditorWindow::activate()
{
    if (!m_window)
        return false;
    // The window manager is asked to switch only when needed, and the state is checked again
    // afterwards, so the result is the state after the request.
    if (!isActive())
        DesktopTools::activate(*m_window);
    return isActive();
}

std::optional<QString> EditorWindow::savedText()
{
    if (!activate() || !DesktopTools::pressKeys(QStringLiteral("ctrl+s")))
        return std::nullopt;
    // The editor writes the file from its own event loop: give it a moment. Callers poll, so a
    // save that is slower only costs another round.
    QThread::msleep(300);
    QFile file(m_documentPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString EditorWindow::saveUntil(const QString &expected, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    std::optional<QString> saved = savedText();
    // An empty optional never equals `expected`, so a failed save or read is retried too. One save
    // always happens, even with a zero timeout.
    while (saved != expected && !deadline.hasExpired()) {
        QTest::qWait(200);
        saved = savedText();
    }
    return saved.value_or(QStringLiteral("(not saved)"));
}
