#pragma once

#include <QString>

// How the speech engine decodes one transcription. The defaults are the engine's own.
struct DecodingOptions
{
    // Two-letter code of the spoken language; empty lets the engine detect it (English for a
    // model that knows only English).
    QString language;
    // Transcribe in the spoken language (never translate).
    bool translate = false;
    double temperature = 0.0;
    double temperatureIncrementOnFallback = 0.2;
    // How many times a failed decode is retried at a higher temperature.
    int temperatureFallbackCount = 5;
    // Candidates sampled per fallback.
    int topK = 5;
    int sampleLength = 224;
    bool withoutTimestamps = true;
    bool suppressBlank = true;
    double compressionRatioThreshold = 2.4;
    double logProbThreshold = -1.0;
    double noSpeechThreshold = 0.6;
    // Worker threads for this transcription; 0 = the final pass's share of the usable cores.
    int threads = 0;
    // A live preview: computed apart from final passes, so that one of each can run at once
    // without waiting for the other.
    bool livePreview = false;
};
