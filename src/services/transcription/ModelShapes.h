#pragma once

#include "platform/core/Result.h"
#include "platform/speech/ModelShape.h"
#include "services/model/WhisperModelSize.h"

#include <QString>

// The shape of each size's model file, and whether a file may serve as a size.
namespace ModelShapes {

ModelShape of(WhisperModelSize size);

// A file of `shape` may serve as `size` unless it has the shape of another size, or is larger
// than the size in any dimension (it would cost more memory and time than the size the user
// chose). A smaller shape of no size (a distilled or test model) is accepted. The failure
// names the file and says it holds another model size.
Status fits(WhisperModelSize size, const ModelShape &shape, const QString &fileName);

} // namespace ModelShapes
