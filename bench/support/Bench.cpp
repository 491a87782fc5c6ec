/*
 * Shared bench helpers. useHome redirects HOME and the XDG folders through environment variables,
 * and median sorts a copy of the values. waitFor polls a condition from a timer-driven event loop,
 * and feedInBuffers cuts samples into the capture's buffer size. loadAverage and residentMegabytes
 * read Linux /proc files. BackgroundLoad starts one busy shell loop per requested process and
 * sends each a SIGTERM when destroyed.
 */
#include "Bench.h"

#include "platform/audio/FakeAudioCapture.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <signal.h>

void Bench::useHome(const QTemporaryDir &home)
{
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    QDir().mkpath(home.filePath(QStringLiteral("Documents")));
}

double Bench::median(QList<double> values)
{
    // Example: {5, 1, 9, 3} sorts to {1, 3, 5, 9}, and index 4/2 = 2 gives 5.
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

void Bench::waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The check before exec matters because quit has no effect on a loop that is not running yet.
    // An already met condition returns at once.
    poll.start(2);
    if (!done())
        loop.exec();
}

void Bench::feedInBuffers(FakeAudioCapture &capture, const std::vector<float> &samples)
{
    const auto chunk = size_t(capture.framesPerBuffer);
    // The last buffer is shorter: 1000 samples in 480-frame buffers feed 480, 480, then 40.
    for (size_t offset = 0; offset < samples.size(); offset += chunk) {
        const size_t end = std::min(samples.size(), offset + chunk);
        capture.feed(std::vector<float>(samples.begin() + qsizetype(offset), samples.begin() + qsizetype(end)));
    }
}

QByteArray Bench::loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

double Bench::residentMegabytes()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

Bench::BackgroundLoad::BackgroundLoad(int processes)
{
    for (int i = 0; i < processes; ++i) {
        qint64 pid = 0;
        // Only processes that started are recorded, so the destructor signals only those.
        if (QProcess::startDetached(
                QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")}, QString(), &pid))
            m_processes << pid;
    }
}

Bench::BackgroundLoad::~BackgroundLoad()
{
    for (const qint64 pid : std::as_const(m_processes))
        kill(pid_t(pid), SIGTERM);
}
