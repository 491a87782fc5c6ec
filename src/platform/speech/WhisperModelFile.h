#pragma once

#include "ModelShape.h"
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
    // The shape of a whole model file, or why it cannot be loaded. The failure names the file
    // (not its folder) and carries no numbers: a file that cannot be opened gives the system's
    // reason ("No such file or directory", "Permission denied") and its error number; an item that is no regular
    // file says so; any other failure says the file is damaged or incomplete.
    static Result<ModelShape> inspect(const QString &path);
    // `inspect` without the shape.
    static Status check(const QString &path);
};
