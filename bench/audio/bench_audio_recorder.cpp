// Cost of the work done for one captured buffer of about 85 ms (level, conversion to 16 kHz
// mono, gain, WAV write, live-buffer append with its trim), set against how long that buffer
// lasts in real time, for the formats a microphone commonly delivers. Also the cost of the live
// preview's copy of the full live buffer, which holds the lock.
//
//   bench_audio_recorder [buffers per format, default 600]

#include "platform/audio/FakeAudioCapture.h"
#include "services/audio/AudioRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

namespace {

struct Figures
{
    double mean;
    double median;
    double worst;
};

Figures summarize(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    return {mean, values[values.size() / 2], values.back()};
}

void benchFormat(AudioCaptureFormat format, int buffers)
{
    auto owned = std::make_unique<FakeAudioCapture>();
    FakeAudioCapture *capture = owned.get();
    capture->deviceFormat = format;
    AudioRecorder recorder(std::move(owned));
    float levelSum = 0;
    if (!recorder.startRecording([&levelSum](float level) { levelSum += level; }, 2.0f)) {
        std::printf("could not start a recording\n");
        return;
    }

    // Speech-like input: a tone with noise, different for every buffer.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    const qsizetype frames = AudioRecorder::framesPerBuffer(format.sampleRate);
    std::vector<std::vector<float>> input(16);
    qint64 start = 0;
    for (auto &samples : input) {
        samples.resize(size_t(frames * format.channelCount));
        for (size_t i = 0; i < samples.size(); ++i) {
            const qint64 frame = start + qint64(i) / format.channelCount;
            samples[i] = 0.2f * std::sin(float(frame) * 0.05f) + noise(random);
        }
        start += frames;
    }

    std::vector<double> perBuffer;
    perBuffer.reserve(size_t(buffers));
    QElapsedTimer timer;
    for (int i = 0; i < buffers; ++i) {
        timer.start();
        capture->feed(input[size_t(i) % input.size()]);
        perBuffer.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::vector<double> copies;
    for (int i = 0; i < 50; ++i) {
        timer.start();
        const std::vector<float> copy = recorder.liveAudioBufferCopy();
        copies.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (copy.empty())
            std::printf("empty live buffer\n");
    }

    timer.start();
    const auto path = recorder.stopRecording();
    const double stopMs = double(timer.nsecsElapsed()) / 1e6;
    if (path)
        QFile::remove(*path);

    const Figures figures = summarize(perBuffer);
    const double realTimeMs = double(frames) * 1000.0 / format.sampleRate;
    const Figures copy = summarize(copies);
    std::printf("%6d Hz x %d  %s  per buffer: mean %.3f ms, median %.3f ms, worst %.3f ms  |  buffer lasts %.1f ms  "
                "|  %.2f %% of real time (mean)\n",
        format.sampleRate, format.channelCount, format == AudioCaptureFormat {16000, 1} ? "direct " : "convert",
        figures.mean, figures.median, figures.worst, realTimeMs, 100.0 * figures.mean / realTimeMs);
    std::printf("%22s live-buffer copy (480000 samples, under the lock): median %.3f ms, worst %.3f ms; stop %.3f ms\n",
        "", copy.median, copy.worst, stopMs);
}

} // namespace

int main(int argc, char *argv[])
{
    // Recordings go to a private temporary folder of a throw-away TMPDIR.
    QTemporaryDir temporary;
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    QCoreApplication application(argc, argv);
    const int buffers = argc > 1 ? std::max(16, std::atoi(argv[1])) : 600;
    std::printf("Processing of one captured buffer (level, convert, gain 2.0, WAV write, live append), "
                "%d buffers per format\n",
        buffers);
    for (const AudioCaptureFormat format : {AudioCaptureFormat {16000, 1}, AudioCaptureFormat {48000, 1},
             AudioCaptureFormat {48000, 2}, AudioCaptureFormat {44100, 2}, AudioCaptureFormat {96000, 2}})
        benchFormat(format, buffers);
    return 0;
}
