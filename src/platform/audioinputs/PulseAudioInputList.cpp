/*
 * Reads the list and its answered state from the shared PulseAudioSources, and relays its change
 * signal while a handler is watching.
 */
#include "PulseAudioInputList.h"

#include "PulseAudioSources.h"

PulseAudioInputList::~PulseAudioInputList()
{
    QObject::disconnect(m_following);
}

QList<AudioInput> PulseAudioInputList::inputs() const
{
    return PulseAudioSources::shared().inputs();
}

bool PulseAudioInputList::isKnown() const
{
    return PulseAudioSources::shared().hasAnswered();
}

void PulseAudioInputList::setChangeHandler(ChangeHandler handler)
{
    // Dropped first, so a replaced handler never leaves two relays behind.
    QObject::disconnect(m_following);
    AudioInputList::setChangeHandler(std::move(handler));
    if (isWatched()) {
        m_following = QObject::connect(
            &PulseAudioSources::shared(), &PulseAudioSources::inputsChanged, [this] { notifyChanged(); });
    }
}
