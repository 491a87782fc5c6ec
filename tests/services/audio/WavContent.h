#pragma once

#include <QFile>
#include <QString>

#include <sndfile.h>

#include <vector>

// A WAV file as read back by libsndfile: its header fields and its samples (channel 0 of each
// frame as float). `ok` is false when the file could not be opened.
struct WavContent
{
    bool ok = false;
    int sampleRate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> samples;

    static WavContent read(const QString &path)
    {
        WavContent content;
        SF_INFO info = {};
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            return content;
        content.ok = true;
        content.sampleRate = info.samplerate;
        content.channels = info.channels;
        content.format = info.format;
        std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, frames.data(), info.frames);
        sf_close(file);
        content.samples.resize(static_cast<size_t>(info.frames));
        for (sf_count_t i = 0; i < info.frames; ++i)
            content.samples[static_cast<size_t>(i)] = frames[static_cast<size_t>(i * info.channels)];
        return content;
    }
};
