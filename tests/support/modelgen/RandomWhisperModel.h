#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Writes Whisper models with random weights in whisper.cpp's ggml file layout: magic,
// hyper-parameters, mel filters, a byte-level vocabulary (holding the lone blank " " that the
// decoder looks up) and every tensor with the names, shapes and types whisper.cpp expects.
// The real shapes cost what the real models cost; `micro` keeps the real audio and text
// context but a narrow width, so inference runs in a fraction of a second.
//
// The weights are random and small, so nothing overflows, except for a few planted rows: the
// decoder's position embeddings dominate its residual stream, and the token embeddings of the
// phrase's words, of its language and of end-of-text point the same way as the positions that
// should emit them. Whatever the audio, a model detects its language and, decoding without
// timestamps, says its phrase and stops, confidently enough that no temperature fallback runs.
// That makes transcripts known in tests and the decoding cost that of a short sentence.
class RandomWhisperModel
{
public:
    enum class Shape { micro, tiny, base, small };

    struct HyperParameters
    {
        int vocabulary = 51865; // multilingual
        int audioContext = 1500;
        int audioState = 0;
        int audioHeads = 0;
        int audioLayers = 0;
        int textContext = 448;
        int textState = 0;
        int textHeads = 0;
        int textLayers = 0;
        int mels = 80;
    };

    static HyperParameters hyperParameters(Shape shape);
    static std::optional<Shape> shapeFromName(const QString &name);
    static QString shapeName(Shape shape);
    static QStringList shapeNames();

    struct Options
    {
        Shape shape = Shape::micro;
        quint32 seed = 1;
        // The words the model says, each one vocabulary token with a leading blank, so the
        // transcript is the words joined by blanks. At most 100 words.
        QStringList phrase = {QStringLiteral("hello"), QStringLiteral("world")};
        // Other hyper-parameters than the shape's (for example a large model's).
        std::optional<HyperParameters> hyperParameters = {};
        // Headers only: the tensor data is left as a hole of a sparse file, so a large model's
        // layout costs no disk and no time. Such a file cannot transcribe.
        bool withoutWeights = false;
        // The language a multilingual model detects, whatever the audio: a two-letter code among
        // Whisper's first sixteen languages.
        QString language = QStringLiteral("en");
        // An English-only model (the vocabulary without language tokens), which detects nothing.
        bool englishOnly = false;
    };

    // Writes the model to `path` (replacing any file there). The same options always give the
    // same bytes. False with a reason in `error` when the file cannot be written.
    static bool write(const QString &path, const Options &options, QString *error = nullptr);
    static bool write(const QString &path, Shape shape, quint32 seed = 1, QString *error = nullptr);

    // A model file for these options, written on first use into the process's temporary folder
    // and reused by later calls; empty when it cannot be written. Tests must not modify it.
    static QString sharedFile(const Options &options);
    static QString sharedFile() { return sharedFile(Options()); }
};
