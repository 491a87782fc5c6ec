#include "DecodingSettings.h"

#include "platform/speech/CpuCores.h"

DecodingOptions DecodingSettings::forPass(Pass pass, Language language, bool englishOnlyModel)
{
    DecodingOptions options;
    // A prompt prefilled with the language is what fixes it; without one (English) the engine
    // detects the spoken language, so speech in another language comes out in that language. A
    // model that knows only English has nothing to detect: it is given English.
    if (samplePhrase(language).has_value())
        options.language = code(language);
    else if (englishOnlyModel)
        options.language = code(Language::english);
    options.translate = false;
    options.temperature = 0.0;
    options.temperatureIncrementOnFallback = 0.2;
    options.temperatureFallbackCount = pass == Pass::file ? 3 : 1;
    options.sampleLength = 224;
    options.topK = 5;
    options.withoutTimestamps = true;
    options.suppressBlank = true;
    options.compressionRatioThreshold = 2.4;
    options.logProbThreshold = -1.0;
    options.noSpeechThreshold = 0.6;
    // A live pass and a final pass may run at the same time, each on cores of its own.
    const CpuCores::ThreadPlan threads = CpuCores::plan();
    options.livePreview = pass == Pass::sampleWindow;
    options.threads = options.livePreview ? threads.livePass : threads.finalPass;
    return options;
}
