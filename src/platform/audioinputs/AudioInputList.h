#pragma once

#include "platform/core/ChangeNotifier.h"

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
// Reading the list never waits for the sound server: it gives what the server said last. The
// change handler runs on the main thread whenever inputs() or isKnown() may have changed.
class AudioInputList : public ChangeNotifier
{
public:
    // The inputs as last heard from the sound server; empty until it first answers.
    virtual QList<AudioInput> inputs() const = 0;
    // Whether the sound server has answered yet (or is known to be absent): until then inputs()
    // is empty for want of an answer, not for want of devices.
    virtual bool isKnown() const { return true; }
};
