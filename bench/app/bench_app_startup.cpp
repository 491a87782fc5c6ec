// Start-up time of the application binary to a shown tray icon, its resident memory when idle
// without a model, and how often its threads wake up while it sits idle. Run it inside the test
// session (scripts/test-session build-NAME/bin/bench_app_startup [runs] [idle seconds]), which
// provides the display with a tray.

#include "AppProcess.h"
#include "TrayIconFinder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// A home of its own for every run: no model, the first-run setup already done, and a closed
// local port in place of the model hub, so the one quiet load at launch fails at once.
QProcessEnvironment freshHome(const QString &root)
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
    environment.insert(QStringLiteral("HF_ENDPOINT"), QStringLiteral("http://127.0.0.1:9"));
    QSettings settings(home + QStringLiteral("/.config/Quillvane/Quillvane.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("hasCompletedOnboarding"), true);
    settings.sync();
    return environment;
}

QString statusField(qint64 pid, const QString &field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field.toLatin1() + ':'))
            return QString::fromLatin1(line.mid(field.size() + 1)).simplified();
    }
    return {};
}

struct ThreadActivity
{
    QString name;
    qint64 runs = 0; // times scheduled onto a CPU (/proc/.../schedstat)
    qint64 contextSwitches = 0; // voluntary + involuntary
};

// Per thread id.
QMap<qint64, ThreadActivity> threadActivity(qint64 pid)
{
    QMap<qint64, ThreadActivity> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadActivity activity;
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            activity.name = QString::fromUtf8(comm.readAll()).trimmed();
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = schedstat.readAll().simplified().split(' ');
            if (fields.size() >= 3)
                activity.runs = fields.at(2).toLongLong();
        }
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                    activity.contextSwitches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        threads.insert(tid.toLongLong(), activity);
    }
    return threads;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;

    TrayIconFinder tray;
    if (!tray.hasTray()) {
        std::fprintf(stderr, "No system tray on the display: run inside scripts/test-session.\n");
        return 1;
    }

    QList<qint64> startupMs;
    for (int run = 1; run <= runs; ++run) {
        QTemporaryDir root;
        AppProcess app(QStringLiteral(QUILLVANE_APP_BINARY));
        app.setEnvironment(freshHome(root.path()));
        QString error;
        if (!app.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Polled every millisecond: a query round trip costs far less than the start-up.
        std::optional<TrayIconFinder::Icon> icon;
        while (!(icon = tray.find(app.processId())) && app.isRunning() && app.elapsed() < 30s)
            QThread::usleep(1000);
        if (!icon) {
            std::fprintf(stderr, "No tray icon within 30 s.\n%s\n", qPrintable(app.report()));
            return 1;
        }
        const qint64 elapsed = app.elapsed().count();
        startupMs.append(elapsed);
        std::printf(
            "run %d: tray icon shown %lld ms after the process started\n", run, static_cast<long long>(elapsed));

        if (run == runs) {
            // The quiet load at launch fails on the closed port and is retried twice, 5 s and 10 s
            // later, as after a network failure; then nothing is left to do.
            const QDeadlineTimer settled(40s);
            while (app.countLines(QStringLiteral("FAILED")) < 3 && app.isRunning() && !settled.hasExpired())
                QThread::msleep(100);
            QThread::sleep(2);
            const qint64 pid = app.processId();
            std::printf("\nidle without a model, 2 s after the last load attempt:\n");
            std::printf("  VmRSS %s, VmHWM %s, threads %s\n", qPrintable(statusField(pid, QStringLiteral("VmRSS"))),
                qPrintable(statusField(pid, QStringLiteral("VmHWM"))),
                qPrintable(statusField(pid, QStringLiteral("Threads"))));

            const QMap<qint64, ThreadActivity> before = threadActivity(pid);
            QThread::sleep(idleSeconds);
            const QMap<qint64, ThreadActivity> after = threadActivity(pid);
            qint64 totalRuns = 0;
            qint64 totalSwitches = 0;
            std::printf("  wake-ups over %d s idle, per thread (scheduled / context switches):\n", idleSeconds);
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                const ThreadActivity start = before.value(it.key());
                const qint64 runsDelta = it->runs - start.runs;
                const qint64 switchesDelta = it->contextSwitches - start.contextSwitches;
                totalRuns += runsDelta;
                totalSwitches += switchesDelta;
                std::printf("    %-16s %5lld / %5lld\n", qPrintable(it->name), static_cast<long long>(runsDelta),
                    static_cast<long long>(switchesDelta));
            }
            std::printf("  total: %lld scheduled, %lld context switches (%.1f per second)\n",
                static_cast<long long>(totalRuns), static_cast<long long>(totalSwitches),
                double(totalSwitches) / idleSeconds);
            const QStringList lines = app.outputLines();
            std::printf("\napplication log during the run:\n%s\n", qPrintable(lines.join(QLatin1Char('\n'))));
        }
        app.stop();
    }

    std::sort(startupMs.begin(), startupMs.end());
    std::printf("\nstart-up to tray icon over %lld runs: min %lld ms, median %lld ms, max %lld ms\n",
        static_cast<long long>(startupMs.size()), static_cast<long long>(startupMs.first()),
        static_cast<long long>(startupMs.at(startupMs.size() / 2)), static_cast<long long>(startupMs.last()));
    return 0;
}
