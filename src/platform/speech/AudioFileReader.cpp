/*
 * Decodes a file with libsndfile into interleaved floats and averages the channels of each frame
 * into one mono sample. When the file's rate is not 16000, the mono buffer is resampled with
 * libsamplerate in a single call. Every failure, from a missing file to a resampler error, comes
 * back as a Result failure whose text names the path.
 */
#include "AudioFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <samplerate.h>
#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr int targetRate = 16000;

struct SndfileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};

} // namespace

Result<std::vector<float>> AudioFileReader::readMono16k(const QString &path)
{
    using Samples = Result<std::vector<float>>;
    if (!QFileInfo::exists(path))
        return Samples::failure(
            QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    SF_INFO info {};
    // The unique_ptr closes the file on every return below.
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file)
        return Samples::failure(
            QStringLiteral("Cannot read %1: %2").arg(path, QString::fromUtf8(sf_strerror(nullptr))));
    if (info.channels < 1 || info.samplerate < 1)
        return Samples::failure(QStringLiteral("Cannot read %1: no audio in the file").arg(path));

    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    const sf_count_t frames = sf_readf_float(file.get(), interleaved.data(), info.frames);
    if (frames < 0)
        return Samples::failure(
            QStringLiteral("Cannot read %1: %2").arg(path, QString::fromUtf8(sf_strerror(file.get()))));

    // Sized by the frames actually read, which can be fewer than info.frames.
    std::vector<float> mono(static_cast<size_t>(frames));
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < info.channels; ++channel)
            sum += interleaved[size_t(frame) * size_t(info.channels) + size_t(channel)];
        // For example, a stereo frame of 0.5 and -0.5 becomes 0.0.
        mono[size_t(frame)] = sum / float(info.channels);
    }
    if (info.samplerate == targetRate || mono.empty())
        return mono;

    const double ratio = double(targetRate) / info.samplerate;
    // The 16 extra slots absorb rounding. A file of 8000 frames at 8000 Hz has ratio 2.0 and gets
    // 16016 slots. The vector is then cut to the output_frames_gen frames the resampler produced.
    std::vector<float> resampled(size_t(double(mono.size()) * ratio) + 16);
    SRC_DATA data {};
    data.data_in = mono.data();
    data.input_frames = long(mono.size());
    data.data_out = resampled.data();
    data.output_frames = long(resampled.size());
    data.src_ratio = ratio;
    if (const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1); error != 0)
        return Samples::failure(
            QStringLiteral("Cannot resample %1: %2").arg(path, QString::fromUtf8(src_strerror(error))));
    resampled.resize(size_t(data.output_frames_gen));
    return resampled;
}
