/*
 * Implements the speech-presence checks on 320-sample stretches. One pass zeroes every stretch
 * that holds a sample that is no audio. Another looks for any stretch with enough energy. A third
 * judges the text of a recognised segment.
 */
#include "SpeechPresence.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t stretch = 320; // 20 ms at 16 kHz

bool isAudio(float sample)
{
    return std::isfinite(sample) && std::abs(sample) <= SpeechPresence::largestAudioSample;
}

} // namespace

qsizetype SpeechPresence::silenceWhatIsNoAudio(std::span<float> samples)
{
    qsizetype silenced = 0;
    for (size_t start = 0; start < samples.size(); start += stretch) {
        // The last stretch may be shorter than 320 samples and is handled the same way.
        const std::span<float> part = samples.subspan(start, std::min(stretch, samples.size() - start));
        if (std::all_of(part.begin(), part.end(), isAudio))
            continue;
        std::fill(part.begin(), part.end(), 0.0f);
        ++silenced;
    }
    return silenced;
}

bool SpeechPresence::mayHoldSpeech(std::span<const float> samples)
{
    // An RMS of minimumLoudness over 320 samples is a sum of squares of 0.001 × 0.001 × 320 =
    // 0.00032, so energy is compared with no square root.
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
    // Only text wrapped whole in matching brackets or parentheses is a note; "(laughs) yes" ends
    // with a letter and counts as speech.
    const bool note = (first == QLatin1Char('[') && last == QLatin1Char(']'))
        || (first == QLatin1Char('(') && last == QLatin1Char(')'));
    return !note;
}
