// What a model download costs the application's main thread: the application binary starts in
// a home of its own whose model hub is a loopback mirror (on a thread of this process) and
// downloads the default model at launch; the main thread's CPU time is read from /proc for up to
// eight seconds while the file grows, on a link of 8 MB/s, one of 80 MB/s and at full speed.
// Each once with only the tray menu following the progress (setup done), once with the first-run
// wizard open as well. Run it inside the test session, which provides the display and the tray:
// scripts/test-session build/bin/bench_model_download [megabytes at full speed] [application binary]

#include "AppProcess.h"
#include "StreamingHttpServer.h"
#include "TrayIconFinder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A home of its own: the first-run setup done or not, and the mirror as the model hub.
QProcessEnvironment freshHome(const QString &root, const QString &hub, bool setupDone)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = root + QStringLiteral("/home");
    const auto set = [&](const char *variable, const QString &path) {
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(variable), path);
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    set("TMPDIR", root + QStringLiteral("/tmp"));
    QDir().mkpath(home + QStringLiteral("/Documents"));
    environment.insert(QStringLiteral("HF_ENDPOINT"), hub);
    QSettings settings(home + QStringLiteral("/.config/Quillvane/Quillvane.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("hasCompletedOnboarding"), setupDone);
    settings.sync();
    return environment;
}

// User plus system CPU time in clock ticks of one thread (`tid`), or of the whole process when
// `tid` is 0; -1 when it cannot be read.
qint64 cpuTicks(qint64 pid, qint64 tid = 0)
{
    QFile stat(
        tid ? QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid) : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// The partial file of the download below `home`, once it exists.
QString partialFile(const QString &home)
{
    QDirIterator found(home + QStringLiteral("/Documents"), {QStringLiteral("*.incomplete")},
        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

struct Figures
{
    double seconds = 0;
    double megabytes = 0;
    qint64 mainTicks = 0;
    qint64 processTicks = 0;
};

// Starts the application and measures from the first bytes of the partial file until it holds
// `size` bytes or `window` has passed.
std::optional<Figures> measure(
    const QString &binary, const QString &hub, qint64 size, bool setupDone, std::chrono::milliseconds window)
{
    QTemporaryDir root;
    const QProcessEnvironment environment = freshHome(root.path(), hub, setupDone);
    AppProcess app(binary);
    app.setEnvironment(environment);
    QString error;
    if (!app.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return std::nullopt;
    }
    const qint64 pid = app.processId();
    const QString home = environment.value(QStringLiteral("HOME"));
    QString partial;
    const QDeadlineTimer started(60s);
    while ((partial = partialFile(home)).isEmpty() || QFileInfo(partial).size() == 0) {
        if (!app.isRunning() || started.hasExpired()) {
            std::fprintf(stderr, "The download never began.\n%s\n", qPrintable(app.report()));
            return std::nullopt;
        }
        QThread::msleep(5);
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 firstBytes = QFileInfo(partial).size();
    const qint64 mainBefore = cpuTicks(pid, pid);
    const qint64 processBefore = cpuTicks(pid);
    const QDeadlineTimer over(window);
    qint64 received = firstBytes;
    // The file is moved into its variant folder once whole: it disappears from here.
    while (received < size && !over.hasExpired()) {
        QThread::msleep(20);
        const QFileInfo file(partial);
        if (!file.exists() || !app.isRunning())
            break;
        received = file.size();
    }
    Figures figures;
    figures.mainTicks = cpuTicks(pid, pid) - mainBefore;
    figures.processTicks = cpuTicks(pid) - processBefore;
    figures.seconds = clock.elapsed() / 1000.0;
    if (!app.isRunning()) {
        std::fprintf(stderr, "The application ended during the download.\n%s\n", qPrintable(app.report()));
        return std::nullopt;
    }
    if (QFileInfo::exists(partial))
        received = QFileInfo(partial).size();
    else
        received = size;
    figures.megabytes = (received - firstBytes) / 1048576.0;
    app.stop();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(16, atoi(argv[1])) : 4096;
    const QString binary = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUILLVANE_APP_BINARY);
    const qint64 size = megabytes * 1024 * 1024;
    constexpr auto window = 8s;

    TrayIconFinder tray;
    if (!tray.hasTray()) {
        std::fprintf(stderr, "No system tray on the display: run inside scripts/test-session.\n");
        return 1;
    }

    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    std::printf("%s\nthe main thread during a model download of up to %lld MB, for at most %lld s\n",
        qPrintable(binary), static_cast<long long>(megabytes), static_cast<long long>(window.count()));
    std::printf("%-10s %-9s %9s %8s %12s %11s %9s %14s\n", "link", "views", "MB/s", "seconds", "main ticks",
        "main core", "ms/MB", "process core");
    for (const qint64 linkMegabytes : {8, 80, 0}) {
        StreamingHttpServer mirror(size, linkMegabytes * 1024 * 1024);
        if (!mirror.isListening()) {
            std::fprintf(stderr, "The loopback mirror could not listen.\n");
            return 1;
        }
        for (const bool setupDone : {true, false}) {
            const std::optional<Figures> figures = measure(binary, mirror.baseUrl(), size, setupDone, window);
            if (!figures)
                return 1;
            const double mainSeconds = figures->mainTicks / ticksPerSecond;
            const QByteArray link
                = linkMegabytes ? QByteArray::number(linkMegabytes) + " MB/s" : QByteArrayLiteral("full");
            std::printf("%-10s %-9s %9.0f %8.2f %12lld %10.0f%% %9.2f %13.0f%%\n", link.constData(),
                setupDone ? "tray" : "wizard", figures->megabytes / figures->seconds, figures->seconds,
                static_cast<long long>(figures->mainTicks), 100.0 * mainSeconds / figures->seconds,
                1000.0 * mainSeconds / figures->megabytes,
                100.0 * figures->processTicks / ticksPerSecond / figures->seconds);
            std::fflush(stdout);
        }
    }
    std::printf("views: tray = the setup done, only the tray menu follows the download; wizard = the first "
                "run, its window follows it too\n");
    return 0;
}
