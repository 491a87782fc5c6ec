/*
 * Produces test audio at TestAudio::sampleRate, mono. tone synthesises samples in memory and
 * writeWav stores any sample vector as 32-bit float WAV through libsndfile. speak runs espeak-ng
 * and then sox in a temporary folder to get spoken text in the same format.
 */
#include "TestAudio.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>

std::vector<float> TestAudio::tone(double seconds, double frequency, float amplitude)
{
    // A negative length gives no samples, and the count truncates, so 0.5 s gives 8000 samples.
    const auto count = static_cast<size_t>(std::max(0.0, seconds) * sampleRate);
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        // The tremolo swings at 3 Hz between 0.2 and 1.0, so the peak never exceeds amplitude.
        const double envelope = 0.6 + 0.4 * std::sin(2 * M_PI * 3.0 * t);
        samples[i] = float(amplitude * envelope * std::sin(2 * M_PI * frequency * t));
    }
    return samples;
}

bool TestAudio::writeWav(const QString &path, const std::vector<float> &samples, QString *error)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        if (error)
            *error = QString::fromUtf8(sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    // The file is closed before the count is checked, so the handle is released on both paths.
    sf_close(file);
    if (written != sf_count_t(samples.size())) {
        if (error)
            *error = QStringLiteral("short write");
        return false;
    }
    return true;
}

bool TestAudio::speak(const QString &text, const QString &path, QString *error)
{
    // The temporary folder and its raw speech file are removed when dir goes out of scope, after
    // both tools have run.
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("speech.wav"));
    // Each tool gets 60 seconds, and a crash, a timeout or a non-zero exit code counts as failure,
    // with the tool's stderr appended to the reason. The && below runs sox only when espeak-ng
    // succeeded.
    const auto run = [error](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            if (error)
                *error = program + QStringLiteral(": ") + process.errorString()
                    + QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    };
    // sox -G lowers the gain where resampling espeak-ng's 22 kHz output would clip.
    return run(QStringLiteral("espeak-ng"),
               {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), raw, text})
        && run(QStringLiteral("sox"),
            {QStringLiteral("-G"), raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                QStringLiteral("1"), QStringLiteral("-e"), QStringLiteral("floating-point"), QStringLiteral("-b"),
                QStringLiteral("32"), path});
}
