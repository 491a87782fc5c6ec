/*
 * Queries Qt Multimedia afresh on each call, turning each device's id bytes into UTF-8 text.
 */
#include "QtAudioInputList.h"

#include <QAudioDevice>
#include <QMediaDevices>

QList<AudioInput> QtAudioInputList::inputs() const
{
    QList<AudioInput> result;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        result.append({QString::fromUtf8(device.id()), device.description()});
    return result;
}
