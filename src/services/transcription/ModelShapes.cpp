/*
 * Gives the dimensions of each size's model and decides whether a file's dimensions may serve as a
 * given size.
 */
#include "ModelShapes.h"

#include "services/model/Enumeration.h"

namespace {

// The audio and the text sides share state, heads and layers; 80 mel bands unless told otherwise.
ModelShape symmetric(int state, int heads, int layers, int mels = 80)
{
    return {state, heads, layers, state, heads, layers, mels};
}

// The large sizes share 1280 state, 20 heads, 32 audio layers and 128 mels, and differ only in
// text layers: 32, 4 and 2.
ModelShape largeFamily(int textLayers)
{
    ModelShape shape = symmetric(1280, 20, 32, 128);
    shape.textLayers = textLayers;
    return shape;
}

// True when any one dimension is larger, even if others are smaller.
bool exceeds(const ModelShape &shape, const ModelShape &limit)
{
    return shape.audioState > limit.audioState || shape.audioHeads > limit.audioHeads
        || shape.audioLayers > limit.audioLayers || shape.textState > limit.textState
        || shape.textHeads > limit.textHeads || shape.textLayers > limit.textLayers || shape.mels > limit.mels;
}

} // namespace

ModelShape ModelShapes::of(WhisperModelSize size)
{
    switch (size) {
    case WhisperModelSize::tiny:
        return symmetric(384, 6, 4);
    case WhisperModelSize::base:
        return symmetric(512, 8, 6);
    case WhisperModelSize::small:
        return symmetric(768, 12, 12);
    case WhisperModelSize::medium:
        return symmetric(1024, 16, 24);
    case WhisperModelSize::largeV3:
        return largeFamily(32);
    case WhisperModelSize::largeTurbo:
        return largeFamily(4);
    case WhisperModelSize::distilLargeV3:
        return largeFamily(2);
    }
    return {};
}

Status ModelShapes::fits(WhisperModelSize size, const ModelShape &shape, const QString &fileName)
{
    const ModelShape expected = of(size);
    bool otherSize = false;
    for (const WhisperModelSize other : allCases<WhisperModelSize>())
        otherSize = otherSize || (other != size && of(other) == shape && shape != expected);
    if (!otherSize && !exceeds(shape, expected))
        return Status::success();
    return Status::failure(
        QStringLiteral("The model file %1 holds another model size than its folder is for.").arg(fileName));
}
