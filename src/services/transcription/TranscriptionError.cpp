/*
 * Turns a transcription error's kind into user-facing text; a failure's message follows a fixed
 * prefix.
 */
#include "TranscriptionError.h"

QString TranscriptionError::description() const
{
    switch (m_kind) {
    case Kind::transcriptionFailed:
        return QStringLiteral("Transcription failed: ") + m_message;
    case Kind::modelNotLoaded:
        return QStringLiteral("No model loaded. Please download and activate a model in Settings.");
    }
    // Reached only for a value outside the enum; yields an empty string.
    return {};
}
