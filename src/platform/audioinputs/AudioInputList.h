#pragma once

#include <QList>
#include <QString>

// One audio capture device: its unique identifier and its display name.
struct AudioInput
{
    QString id;
    QString name;

    friend bool operator==(const AudioInput &, const AudioInput &) = default;
};

// Discovers the audio capture devices, in the order in which the sound server lists them.
class AudioInputList
{
public:
    virtual ~AudioInputList() = default;
    virtual QList<AudioInput> inputs() const = 0;
};
