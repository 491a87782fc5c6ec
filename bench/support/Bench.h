#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <vector>

class FakeAudioCapture;
class QTemporaryDir;

namespace Bench {

// Makes `home` the home folder, with its own settings, data and Documents folders, so that a
// benchmark never touches the user's.
void useHome(const QTemporaryDir &home);

// The middle of `values` (the upper one of an even count); 0 when there are none.
double median(QList<double> values);

// Runs the event loop until `done`, sleeping between events: a busy main thread would take a
// core from whisper.cpp's workers, which wait for each other at every step.
void waitFor(const std::function<bool()> &done);

// Feeds 16 kHz mono `samples` to a running `capture` in buffers of the size its recorder asked for.
void feedInBuffers(FakeAudioCapture &capture, const std::vector<float> &samples);

// The first line of /proc/loadavg, or "?".
QByteArray loadAverage();

// This process's resident memory in megabytes (VmRSS), 0 when unknown.
double residentMegabytes();

// One endless loop per processor in processes of its own while it lives: the busy machine of a
// developer's desktop. Ends its processes, and only those, when destroyed.
class BackgroundLoad
{
public:
    explicit BackgroundLoad(int processes);
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad &) = delete;
    BackgroundLoad &operator=(const BackgroundLoad &) = delete;

private:
    QList<qint64> m_processes;
};

} // namespace Bench
