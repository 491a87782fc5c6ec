#pragma once

#include <QString>

// The errors the transcription engine itself raises; a failure of the speech engine is passed
// on with its own description instead.
class TranscriptionError
{
public:
    enum class Kind { transcriptionFailed, modelNotLoaded };

    static TranscriptionError transcriptionFailed(QString message) { return {Kind::transcriptionFailed, message}; }
    static TranscriptionError modelNotLoaded() { return {Kind::modelNotLoaded, {}}; }

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    TranscriptionError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    { }

    Kind m_kind;
    QString m_message;
};
