/*
 * Routes each log line to the sink a Capture installed, or else to standard output, holding one
 * mutex so that lines from different threads never interleave and a sink swap never races a write.
 */
#include "Logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

Logger::Sink &currentSink()
{
    static Logger::Sink sink;
    return sink;
}

} // namespace

void Logger::log(const QString &line)
{
    QMutexLocker locker(&sinkMutex());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Logger::Capture::Capture(Sink sink)
{
    QMutexLocker locker(&sinkMutex());
    currentSink() = std::move(sink);
}

Logger::Capture::~Capture()
{
    QMutexLocker locker(&sinkMutex());
    // Resets to no sink rather than to any earlier one, so output returns to standard output.
    currentSink() = nullptr;
}

QString logRule()
{
    return QString(50, QChar(0x2550));
}
