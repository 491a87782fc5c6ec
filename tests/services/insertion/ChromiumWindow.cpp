/*
 * Writes a page into a temporary folder, starts Chromium on it as an app window with a throwaway
 * profile, and finds that window on X11 by scanning _NET_CLIENT_LIST for the page's title. start
 * must succeed before windowId, title or received mean anything, since m_windowId stays 0 until
 * then. The page's input handler copies the text area into document.title, so received reads it
 * back from _NET_WM_NAME with the prefix removed. The destructor stops the browser, first with
 * terminate and then with kill, and then keeps retrying the folder's removal.
 */
#include "ChromiumWindow.h"

#include "platform/windowsystem/X11WindowSystem.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbReply.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

// Must equal the page's own <title>: windowNamed matches it to know the page has loaded, and it
// stops matching once the first input renames the window.
const QString readyTitle = QStringLiteral("quillvane-text-area");
// Must match the prefix that the page's input handler writes, because received strips exactly this
// prefix.
const QString receivedPrefix = QStringLiteral("received:");

// `%1` is the script's last line: focusing the text area, or nothing.
const char page[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>quillvane-text-area</title></head>
<body><p>A page with a text area.</p><textarea id="area" rows="10" cols="60"></textarea>
<script>
const area = document.getElementById('area');
area.addEventListener('input', () => { document.title = 'received:' + area.value; });
%1
</script></body></html>
)";

// Interns with only_if_exists set to 0, so the server creates a missing atom; XCB_ATOM_NONE comes
// back only when no reply arrives.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, qstrlen(name), name), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// Offset and length are in 32-bit units, so this reads up to 1 << 16 of them from the start of the
// value; with no reply it returns an empty array.
QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1 << 16), nullptr));
    if (!reply)
        return {};
    // The length is in bytes, and the bytes are copied as they stand; windowNamed reinterprets
    // them as window ids.
    return QByteArray(
        static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

// A window without a _NET_WM_NAME, or one that cannot be read, yields an empty string.
QString windowName(xcb_window_t window)
{
    xcb_connection_t *connection = X11Connection::connection();
    return QString::fromUtf8(
        property(connection, window, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING")));
}

// The managed window whose title is `title`, or 0.
xcb_window_t windowNamed(const QString &title)
{
    xcb_connection_t *connection = X11Connection::connection();
    // The first screen's root, where the window manager publishes its client list.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QByteArray clients = property(connection, root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    const auto *windows = reinterpret_cast<const xcb_window_t *>(clients.constData());
    // The byte count divided by the id size gives the number of windows: 12 bytes are three ids,
    // and any trailing partial id is skipped.
    for (qsizetype index = 0; index < clients.size() / qsizetype(sizeof(xcb_window_t)); ++index) {
        // One property request per window, and the atoms are interned again on each call.
        if (windowName(windows[index]) == title)
            return windows[index];
    }
    // Also 0 when no window manager publishes the list; start keeps polling until this returns a
    // window.
    return 0;
}

QString chromiumProgram()
{
    // Looked up on PATH; when it is not found the result is empty, and start only fails once its
    // wait for a window times out.
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

} // namespace

ChromiumWindow::ChromiumWindow()
    : ChromiumWindow(Options {})
{ }

ChromiumWindow::ChromiumWindow(Options options)
    : m_options(options)
{
    // Its helper processes may still write into the profile for a moment after the browser has
    // ended: the destructor removes the folder once they are done.
    m_dir.setAutoRemove(false);
    // Output and errors share one log in the temporary folder, which start quotes when the window
    // never appears.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("chromium.log")));
}

ChromiumWindow::~ChromiumWindow()
{
    // terminate lets the browser close cleanly; kill is used only if it has not ended after 10 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Retried for up to 20 s, since the helpers may still be creating files in the profile while
    // the removal runs.
    if (!QTest::qWaitFor([this] { return QDir(m_dir.path()).removeRecursively(); }, 20000))
        qWarning("could not remove %s", qPrintable(m_dir.path()));
}

bool ChromiumWindow::start(QString *error)
{
    const QString pagePath = m_dir.filePath(QStringLiteral("text-area.html"));
    QFile pageFile(pagePath);
    // %1 becomes the focus call or an empty line, depending on textAreaFocused.
    const QString pageText
        = QString::fromUtf8(page).arg(m_options.textAreaFocused ? QStringLiteral("area.focus();") : QString());
    if (!pageFile.open(QIODevice::WriteOnly) || pageFile.write(pageText.toUtf8()) < 0) {
        *error = QStringLiteral("could not write the page");
        return false;
    }
    // Closed before launching so that the browser reads the complete page.
    pageFile.close();
    // Its sandbox refuses to run as root; the profile is private and thrown away.
    QStringList arguments {QStringLiteral("--no-sandbox"),
        QStringLiteral("--user-data-dir=") + m_dir.filePath(QStringLiteral("profile")),
        QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"), QStringLiteral("--disable-gpu"),
        QStringLiteral("--password-store=basic"), QStringLiteral("--disable-features=Translate"),
        QStringLiteral("--app=") + QUrl::fromLocalFile(pagePath).toString()};
    if (m_options.accessible) {
        // What a desktop with its accessibility on (a screen reader running) makes Chromium do:
        // join the accessibility bus, and show the pages there as well.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ACCESSIBILITY_ENABLED"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        arguments << QStringLiteral("--force-renderer-accessibility");
    }
    // Returns at once; a failure to launch shows only as no window appearing within the wait
    // below.
    m_process.start(chromiumProgram(), arguments);
    // A busy machine takes its time to start a browser.
    if (!QTest::qWaitFor([this] { return (m_windowId = windowNamed(readyTitle)) != 0; }, 120000)) {
        *error = QStringLiteral("no Chromium window showed the page; its log: ")
            + m_dir.filePath(QStringLiteral("chromium.log"));
        // Only the last 4000 bytes of the log are added, so the error stays readable.
        if (QFile log(m_dir.filePath(QStringLiteral("chromium.log"))); log.open(QIODevice::ReadOnly))
            *error += QLatin1Char('\n') + QString::fromUtf8(log.readAll().right(4000));
        return false;
    }
    X11WindowSystem windows;
    const auto isActive = [&windows, this] {
        const auto active = windows.activeApplication();
        return active && active->windowId == m_windowId;
    };
    // First gives the window manager 10 s to activate the new window by itself, then requests
    // activation once and waits 30 s more.
    if (!QTest::qWaitFor(isActive, 10000)) {
        // Only the window id is filled in here.
        windows.activate(RunningApplication {m_windowId, 0, {}, {}});
        if (!QTest::qWaitFor(isActive, 30000)) {
            *error = QStringLiteral("the Chromium window did not become active");
            return false;
        }
    }
    return true;
}

QString ChromiumWindow::title() const
{
    // Empty until start has found the window.
    return m_windowId ? windowName(m_windowId) : QString();
}

QString ChromiumWindow::received() const
{
    const QString name = title();
    // A title of "received:hi" gives "hi"; the ready title, or any other title, gives an empty
    // string.
    return name.startsWith(receivedPrefix) ? name.mid(receivedPrefix.size()) : QString();
}
