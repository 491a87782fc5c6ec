#include "PulseAudioInputList.h"

#include "PulseAudioSources.h"

QList<AudioInput> PulseAudioInputList::inputs() const
{
    return PulseAudioSources::shared().inputs();
}
