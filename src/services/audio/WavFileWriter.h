#pragma once

#include "platform/core/Result.h"

#include <QString>

#include <memory>
#include <span>

struct sf_private_tag;

// An open WAV file of 32-bit float, mono samples at a fixed rate, written buffer by buffer.
// The header is completed when the file is closed (by `close` or the destructor).
class WavFileWriter
{
public:
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // Creates `path`, which must not exist yet, readable and writable by its owner only.
    // `alreadyExists` is set when that is why it failed.
    static Result<std::unique_ptr<WavFileWriter>> createNew(
        const QString &path, int sampleRate, bool *alreadyExists = nullptr);

    // False when not all samples were written.
    bool write(std::span<const float> samples);
    // Completes the header and closes the file. False when that failed.
    bool close();

private:
    WavFileWriter(int descriptor, sf_private_tag *file);

    int m_descriptor;
    sf_private_tag *m_file;
};
