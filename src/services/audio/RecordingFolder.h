#pragma once

#include "WavFileWriter.h"

#include "platform/core/Result.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Where recordings live: the user's private folder inside the temporary folder (0700), one
// WAV file (0600) per recording, named "zadu_recording_" + the Unix time of the start + ".wav".
namespace RecordingFolder {

inline constexpr QLatin1String fileNamePrefix {"zadu_recording_"};

struct NewRecording
{
    QString path;
    std::unique_ptr<WavFileWriter> file;
};

// Creates the WAV file of a recording started at `start`. A recording started in the same
// second as an existing one gets a numbered name ("zadu_recording_<seconds>_2.wav"), so no
// recording ever replaces another.
Result<NewRecording> createRecording(const QDateTime &start, int sampleRate);

// Removes the recordings whose file was created before `cutoff`. Files without a known creation
// time and files of other names stay; failures are passed over in silence.
void removeRecordingsCreatedBefore(const QDateTime &cutoff);

} // namespace RecordingFolder
