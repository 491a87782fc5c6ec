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
    // whisper.cpp's workers wait for each other at every step, so one core taken by anything else
    // on the desktop slows a pass that uses every core several times over: the final pass leaves
    // one core free. A live pass takes half, so that a final pass that starts meanwhile is not
    // starved.
    const int cores = CpuCores::physical();
    options.threads = pass == Pass::file ? qMax(1, cores - 1) : qMax(1, cores / 2);
    return options;
}
