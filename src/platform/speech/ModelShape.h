#pragma once

// The dimensions of a Whisper model that tell its size: the widths, heads and layers of its
// encoder and decoder, and its mel bands. All zero when they are not known.
struct ModelShape
{
    int audioState = 0;
    int audioHeads = 0;
    int audioLayers = 0;
    int textState = 0;
    int textHeads = 0;
    int textLayers = 0;
    int mels = 0;

    friend bool operator==(const ModelShape &, const ModelShape &) = default;
};
