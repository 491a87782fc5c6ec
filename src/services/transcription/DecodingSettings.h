#pragma once

#include "platform/speech/DecodingOptions.h"
#include "services/model/Language.h"

// The one fixed set of decoding settings of the two transcriptions, which differ only in the
// number of temperature fallbacks and in the threads they may use.
namespace DecodingSettings {

enum class Pass { file, sampleWindow };

// `englishOnlyModel`: the loaded model knows only English, so there is nothing to detect.
DecodingOptions forPass(Pass pass, Language language, bool englishOnlyModel);

} // namespace DecodingSettings
