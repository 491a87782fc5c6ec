#include "DesktopOpener.h"

#include "FloatingWindows.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace {

// What the launch under way reports when nothing opens; the launcher takes it over.
DesktopOpener::NothingOpened pendingReport;

void reportNothingOpened(const DesktopOpener::NothingOpened &nothingOpened)
{
    FloatingWindows::floatAllAgain();
    if (nothingOpened)
        nothingOpened();
}

// Runs xdg-open for each address and reports a launch that found no application. xdg-open runs an
// application that it starts in the foreground on some desktops: it may run as long as that
// application, and its output is not read.
class XdgOpenLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void open(const QUrl &url)
    {
        DesktopOpener::NothingOpened report = std::exchange(pendingReport, nullptr);
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty()) {
            // Qt's own search for a browser or launcher, which answers at once.
            if (!QDesktopServices::openUrl(url))
                reportNothingOpened(report);
            return;
        }
        auto *process = new QProcess(this);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // An exit after this is the started application's own, not a failed launch.
        const QDeadlineTimer launchTime(launchSeconds * 1000);
        connect(process, &QProcess::finished, this, [process, report, launchTime](int exitCode, QProcess::ExitStatus) {
            if (exitCode != 0 && !launchTime.hasExpired())
                reportNothingOpened(report);
            process->deleteLater();
        });
        connect(process, &QProcess::errorOccurred, this, [process, report](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                reportNothingOpened(report);
                process->deleteLater();
            }
        });
        process->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
    }

private:
    static constexpr int launchSeconds = 20;
};

const char *const launchedSchemes[] = {"http", "https", "mailto", "file"};

} // namespace

bool DesktopOpener::open(const QUrl &url, const NothingOpened &nothingOpened)
{
    if (!url.isValid())
        return false;
    FloatingWindows::makeRoomForAnotherApplication();
    pendingReport = nothingOpened;
    const bool handedOver = QDesktopServices::openUrl(url);
    // A handler of another kind (a test's) never takes the report.
    const NothingOpened report = std::exchange(pendingReport, nullptr);
    if (!handedOver)
        reportNothingOpened(report);
    return handedOver;
}

DesktopOpener::Launcher::Launcher()
    : m_handler(std::make_unique<XdgOpenLauncher>())
{
    for (const char *scheme : launchedSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), m_handler.get(), "open");
}

DesktopOpener::Launcher::~Launcher()
{
    for (const char *scheme : launchedSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "DesktopOpener.moc"
