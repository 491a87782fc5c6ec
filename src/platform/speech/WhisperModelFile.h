#pragma once

#include "platform/core/Result.h"

#include <QString>

// Reads the headers of a model file in whisper.cpp's ggml layout and tells whether whisper.cpp
// can load it safely: the magic; hyper-parameters no larger than the largest Whisper model;
// mel filters and a vocabulary whose counts and token lengths fit in the file; and every
// tensor the shape needs, once, with its expected name, dimensions and type, and its data
// inside the file. Tensor data is skipped, not read, so a 3 GB file is checked in
// milliseconds.
//
// whisper.cpp trusts these fields: a damaged count makes it allocate without bound or read
// out of range, and a file cut before its first tensor loads as an empty model.
class WhisperModelFile
{
public:
    // The failure names the file (not its folder) and says it is damaged or incomplete; its
    // text carries no numbers.
    static Status check(const QString &path);
};
