#pragma once

#include "AudioCapture.h"

#include <memory>

class PulseCaptureSession;

// Captures the default input of the PulseAudio (or PipeWire) sound server through libpulse,
// asking the server for the wanted format, which it converts to. Every start makes a fresh
// connection on a thread of its own, so a sound server that restarted, or started after the
// application, is simply found again at the next start. The calls on the caller's thread never
// wait for the server: `start` only fails at once when no server listens; a server that does not
// set up the stream within a few seconds, stops sending audio, goes away or loses the input
// ends the capture through its end handler.
class PulseAudioCapture : public AudioCapture
{
public:
    PulseAudioCapture();
    ~PulseAudioCapture() override;
    PulseAudioCapture(const PulseAudioCapture &) = delete;
    PulseAudioCapture &operator=(const PulseAudioCapture &) = delete;

    Result<AudioCaptureFormat> open(AudioCaptureFormat wanted) override;
    Status start(qsizetype framesPerBuffer, BufferHandler handler, EndHandler ended) override;
    void stop() override;

private:
    AudioCaptureFormat m_format;
    std::unique_ptr<PulseCaptureSession> m_session;
};
