// GLib's headers name struct members `signals`, which Qt defines as a macro: they come first.
#include <atspi/atspi.h>

#include "FeatherPadWindow.h"

#include "platform/windowsystem/X11WindowSystem.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Deleter for GRef; the null check lets lookups that found nothing be held the same way.
struct GObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// Holds one GObject reference and drops it when it goes out of scope; text uses it for the
// accessible objects and their interfaces.
template<typename T> using GRef = std::unique_ptr<T, GObjectUnref>;

// Stands apart from an empty document: text returns it whenever the bus, the application, the text
// element or the read itself fails.
const QString unreadable = QStringLiteral("(unreadable)");

// Returns the first application on the desktop whose process id matches, or nullptr when none does
// or there is no desktop.
GRef<AtspiAccessible> applicationOf(qint64 processId)
{
    GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
    const int count = desktop ? atspi_accessible_get_child_count(desktop.get(), nullptr) : 0;
    for (int index = 0; index < count; ++index) {
        GRef<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
        if (application
            && static_cast<qint64>(atspi_accessible_get_process_id(application.get(), nullptr)) == processId)
            return application;
    }
    return nullptr;
}

// The first editable text element below `root`, depth first.
GRef<AtspiAccessible> editableTextBelow(AtspiAccessible *root)
{
    // Children are searched in index order, and a matching child is returned before its own
    // subtree is searched.
    const int count = atspi_accessible_get_child_count(root, nullptr);
    for (int index = 0; index < count; ++index) {
        GRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(root, index, nullptr));
        if (!child)
            continue;
        // The interface reference is taken only to test for it and is released right away.
        GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(child.get()));
        if (editable)
            return child;
        if (GRef<AtspiAccessible> found = editableTextBelow(child.get()))
            return found;
    }
    return nullptr;
}

} // namespace

FeatherPadWindow::FeatherPadWindow()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("featherpad.log")));
}

FeatherPadWindow::~FeatherPadWindow()
{
    // Killed outright, without terminate first.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FeatherPadWindow::start(QString *error)
{
    // Created empty, so the editor opens an existing file in the temporary folder.
    const QString document = m_dir.filePath(QStringLiteral("dictation.txt"));
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("could not create the document");
        return false;
    }
    file.close();
    // A process of its own: it never hands the file to a FeatherPad that runs already.
    m_process.start(QStringLiteral("featherpad"), {QStringLiteral("--standalone"), document});
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("featherpad: ") + m_process.errorString();
        return false;
    }
    const bool active = QTest::qWaitFor(
        [this] {
            const auto application = X11WindowSystem().activeApplication();
            if (application && application->processId == m_process.processId())
                m_windowId = application->windowId;
            // Also stops when the process has ended, so an editor that crashed does not use up the
            // full 20 s.
            return m_windowId != 0 || m_process.state() == QProcess::NotRunning;
        },
        20000);
    // The wait can succeed with m_windowId still 0, and that means the editor exited before its
    // window became active.
    if (!active || m_windowId == 0) {
        *error = QStringLiteral("the editor's window did not become active");
        return false;
    }
    return true;
}

bool FeatherPadWindow::activate()
{
    X11WindowSystem windows;
    const RunningApplication editor {m_windowId, m_process.processId(), {}, {}};
    windows.activate(editor);
    // The result says only whether the window became active within 10 s.
    return QTest::qWaitFor(
        [&windows, this] {
            const auto active = windows.activeApplication();
            return active && active->windowId == m_windowId;
        },
        10000);
}

QString FeatherPadWindow::text() const
{
    // Once per process; 1 tells that it was done before (by the injector's accessibility).
    static const bool busAvailable = [] {
        const int status = atspi_init();
        // Any other status leaves busAvailable false for the rest of the process, and every later
        // read returns unreadable.
        return status == 0 || status == 1;
    }();
    // Each step runs only if the one before found something; any failure ends in unreadable.
    GRef<AtspiAccessible> application = busAvailable ? applicationOf(m_process.processId()) : nullptr;
    GRef<AtspiAccessible> editor = application ? editableTextBelow(application.get()) : nullptr;
    GRef<AtspiText> text(editor ? atspi_accessible_get_text_iface(editor.get()) : nullptr);
    if (!text)
        return unreadable;
    GError *error = nullptr;
    // The offsets 0 and -1 read the whole text.
    gchar *content = atspi_text_get_text(text.get(), 0, -1, &error);
    // On an error the content is still freed, and the error is cleared before returning.
    const QString result = error ? unreadable : QString::fromUtf8(content);
    g_free(content);
    g_clear_error(&error);
    return result;
}
