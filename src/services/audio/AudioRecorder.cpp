/*
 * Runs one recording at a time. Starting opens the capture at 16 kHz mono, adds a resampler only
 * when the device reports another format, creates the WAV file and hands every buffer to a shared
 * CaptureProcessor. Stopping keeps a strict order: the capture stops, the converter is drained,
 * the processor is released, and only then is the file closed.
 */
#include "AudioRecorder.h"

#include "CaptureProcessor.h"
#include "RecordingFolder.h"
#include "StreamResampler.h"
#include "WavFileWriter.h"

#include "platform/clock/Clock.h"

#include <QFile>

#include <cmath>

AudioRecorder::AudioRecorder(std::unique_ptr<AudioCapture> capture)
    : m_audioEngine(std::move(capture))
{ }

AudioRecorder::~AudioRecorder()
{
    // The capture thread must not outlive the file and the buffer it writes to.
    if (m_isCurrentlyRecording)
        m_audioEngine->stop();
    // The processor holds a reference to the file, so it is released before the file closes.
    m_processor.reset();
    if (m_audioFile)
        m_audioFile->close();
}

Status AudioRecorder::startRecording(LevelHandler levelHandler, float gain, EndHandler endHandler)
{
    if (m_isCurrentlyRecording)
        return Status::success();
    // The live buffer is emptied even if a later step fails.
    m_liveAudioBuffer.clear();
    if (!std::isfinite(gain))
        gain = 1.0f;

    const AudioCaptureFormat target {targetSampleRate, 1};
    const Result<AudioCaptureFormat> input = m_audioEngine->open(target);
    if (!input)
        return Status::failure(input.error());
    std::unique_ptr<StreamResampler> converter;
    // A 48 kHz stereo device, for example, differs from {16000, 1} and gets a converter; an exact
    // match uses no converter.
    if (*input != target) {
        QString error;
        converter = StreamResampler::create(*input, targetSampleRate, &error);
        if (!converter)
            return Status::failure(error);
    }

    Result<RecordingFolder::NewRecording> created
        = RecordingFolder::createRecording(Clock::current().now(), targetSampleRate);
    if (!created)
        return Status::failure(created.error());
    RecordingFolder::NewRecording recording = std::move(created).value();

    // Both callbacks hold the shared pointer, so the processor stays alive for as long as the
    // capture keeps them.
    auto processor = std::make_shared<CaptureProcessor>(std::move(levelHandler), std::move(converter), *input, gain,
        *recording.file, m_liveAudioBuffer, std::move(endHandler));
    // At 44.1 kHz, for example, this is 44100 × 4096 / 48000 = 3763 frames after integer division.
    const Status started = m_audioEngine->start(
        framesPerBuffer(input->sampleRate),
        [processor](const AudioCaptureBuffer &buffer) { processor->processTapBuffer(buffer); },
        [processor](const QString &reason, bool delivering) { processor->endEarly(reason, delivering); });
    // The new file is closed and deleted, and no member has been set yet, so the recorder stays
    // idle.
    if (!started) {
        recording.file->close();
        QFile::remove(recording.path);
        return started;
    }

    m_processor = std::move(processor);
    m_audioFile = std::move(recording.file);
    m_recordingURL = recording.path;
    m_isCurrentlyRecording = true;
    return Status::success();
}

std::optional<QString> AudioRecorder::stopRecording()
{
    if (!m_isCurrentlyRecording)
        return std::nullopt;
    // Capture ends first: after this no buffer reaches the file any more.
    m_audioEngine->stop();
    // Draining comes after the stop, so the converter's tail is written once no further buffer can
    // arrive.
    m_processor->drain();
    m_processor.reset();
    m_audioFile->close();
    m_audioFile.reset();
    m_isCurrentlyRecording = false;
    // The path is kept until the next start.
    return m_recordingURL;
}

void AudioRecorder::cleanupOldRecordings()
{
    // The cutoff is the current time minus 3600 seconds.
    RecordingFolder::removeRecordingsCreatedBefore(Clock::current().now().addSecs(-sweepAgeSeconds));
}

std::vector<float> AudioRecorder::liveAudioBufferCopy() const
{
    return m_liveAudioBuffer.copy();
}
