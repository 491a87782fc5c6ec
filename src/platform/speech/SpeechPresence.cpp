#include "SpeechPresence.h"

#include <algorithm>
#include <cmath>

bool SpeechPresence::mayHoldSpeech(std::span<const float> samples)
{
    constexpr size_t stretch = 320; // 20 ms at 16 kHz
    const double threshold = double(minimumLoudness) * double(minimumLoudness) * stretch;
    for (size_t start = 0; start < samples.size(); start += stretch) {
        const std::span<const float> part = samples.subspan(start, std::min(stretch, samples.size() - start));
        double energy = 0.0;
        for (const float sample : part)
            energy += double(sample) * double(sample);
        // A short last stretch counts as if padded with silence.
        if (energy >= threshold)
            return true;
    }
    return false;
}

bool SpeechPresence::isSpeech(float noSpeechProbability, QStringView text)
{
    if (noSpeechProbability > noSpeechLimit)
        return false;
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QChar first = trimmed.front();
    const QChar last = trimmed.back();
    const bool note = (first == QLatin1Char('[') && last == QLatin1Char(']'))
        || (first == QLatin1Char('(') && last == QLatin1Char(')'));
    return !note;
}
