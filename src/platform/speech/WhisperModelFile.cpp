/*
 * Checks a whisper.cpp model file without loading it, reading it front to back: the magic, eleven
 * hyper-parameters, the mel filter bank, the vocabulary and then every tensor header, whose data
 * is skipped. inspect first rejects anything that is not a regular file, then hands the opened
 * QFile to Checker. Checker reads through Reader, which refuses any read or skip past the size
 * recorded when it was created. Checker validates the hyper-parameters and builds from them a
 * Layout of each tensor a model of that shape must hold, with its extents and type. Each tensor
 * met is matched by name and ticked off, and the file passes only when none is left.
 */
#include "WhisperModelFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 ggmlMagic = 0x67676d6c;
// whisper.cpp's filter bank: 1 + 400 / 2 frequency bins.
constexpr qint32 filterBins = 201;
constexpr qint32 audioContext = 1500;
constexpr qint32 textContext = 448;
// The largest Whisper model (large-v3): nothing in a valid file is bigger.
constexpr qint32 largestState = 1280;
constexpr qint32 largestHeads = 20;
constexpr qint32 largestLayers = 32;
constexpr qint32 smallestVocabulary = 51864; // English-only
constexpr qint32 largestVocabulary = 51866; // large-v3
constexpr qint32 longestToken = 1024;
constexpr qint32 longestTensorName = 128;
constexpr qint32 maximumDimensions = 4;
constexpr qint32 quantizationVersionFactor = 1000;
// Three int32 fields precede a tensor's extents and name: the dimension count, the name length and
// the type.
constexpr qint64 tensorHeaderSize = 12;

// ggml's tensor types that Whisper files use, with their block sizes.
struct TensorType
{
    // The type id written in tensor headers; it need not equal the file type mapped to it below.
    qint32 id;
    // Values per block: a tensor's first extent must be a multiple of it, and its data takes
    // elements / blockElements × blockBytes bytes.
    qint64 blockElements;
    qint64 blockBytes;
};
constexpr TensorType f32 {0, 1, 4};
constexpr TensorType f16 {1, 1, 2};
// Maps the header's file type, taken modulo quantizationVersionFactor, to the type of the large
// weight matrices; for some entries the file type and the tensor id differ, as file type 7 gives
// id 8.
constexpr std::array<std::pair<qint32, TensorType>, 7> weightTypeOfFileType {{
    {0, f32}, {1, f16}, {2, {2, 32, 18}}, // q4_0
    {3, {3, 32, 20}}, // q4_1
    {7, {8, 32, 34}}, // q8_0
    {8, {6, 32, 22}}, // q5_0
    {9, {7, 32, 24}}, // q5_1
}};

// Read in this field order straight after the magic.
struct HyperParameters
{
    qint32 vocabulary = 0;
    qint32 audioContext = 0;
    qint32 audioState = 0;
    qint32 audioHeads = 0;
    qint32 audioLayers = 0;
    qint32 textContext = 0;
    qint32 textState = 0;
    qint32 textHeads = 0;
    qint32 textLayers = 0;
    qint32 mels = 0;
    qint32 fileType = 0;
};

struct ExpectedTensor
{
    // Extents are listed first to last, in the order the file stores them, and padded with 1
    // beyond dimensions; seen lets a second tensor of the same name be caught.
    std::array<qint64, 3> shape {1, 1, 1};
    int dimensions = 1;
    TensorType type = f32;
    bool seen = false;
};

class Layout
{
public:
    Layout(const HyperParameters &p, TensorType weights)
    {
        const qint64 a = p.audioState;
        // Convolution weights are f32 in an f32 file and f16 in every other file.
        const TensorType conv = weights.id == f32.id ? f32 : f16;
        add("encoder.positional_embedding", {a, p.audioContext}, f32);
        add("encoder.conv1.weight", {3, p.mels, a}, conv);
        add("encoder.conv1.bias", {1, a}, f32);
        add("encoder.conv2.weight", {3, a, a}, conv);
        add("encoder.conv2.bias", {1, a}, f32);
        add("encoder.ln_post.weight", {a}, f32);
        add("encoder.ln_post.bias", {a}, f32);
        // Each encoder layer has one attention block and one MLP; each decoder layer below also
        // adds cross-attention.
        for (int layer = 0; layer < p.audioLayers; ++layer) {
            const QByteArray prefix = "encoder.blocks." + QByteArray::number(layer) + '.';
            addAttention(prefix + "attn", prefix + "attn_ln", a, weights);
            addMlp(prefix, a, weights);
        }
        const qint64 t = p.textState;
        add("decoder.positional_embedding", {t, p.textContext}, f32);
        add("decoder.token_embedding.weight", {t, p.vocabulary}, weights);
        add("decoder.ln.weight", {t}, f32);
        add("decoder.ln.bias", {t}, f32);
        for (int layer = 0; layer < p.textLayers; ++layer) {
            const QByteArray prefix = "decoder.blocks." + QByteArray::number(layer) + '.';
            addAttention(prefix + "attn", prefix + "attn_ln", t, weights);
            addAttention(prefix + "cross_attn", prefix + "cross_attn_ln", t, weights);
            addMlp(prefix, t, weights);
        }
    }

    // The returned pointer stays valid because m_tensors is filled only by the constructor and
    // never changes afterwards.
    ExpectedTensor *find(const QByteArray &name)
    {
        const auto found = m_tensors.find(name);
        return found == m_tensors.end() ? nullptr : &*found;
    }
    // Counts the tensors still unseen; a duplicate is rejected before markSeen, so each name is
    // counted at most once.
    int remaining() const { return int(m_tensors.size()) - m_seen; }
    void markSeen(ExpectedTensor &tensor)
    {
        tensor.seen = true;
        ++m_seen;
    }

private:
    void add(const QByteArray &name, std::initializer_list<qint64> shape, TensorType type)
    {
        ExpectedTensor tensor;
        tensor.dimensions = int(shape.size());
        std::copy(shape.begin(), shape.end(), tensor.shape.begin());
        tensor.type = type;
        m_tensors.insert(name, tensor);
    }
    void addAttention(const QByteArray &attention, const QByteArray &norm, qint64 state, TensorType weights)
    {
        add(norm + ".weight", {state}, f32);
        add(norm + ".bias", {state}, f32);
        // Unlike query and value, key gets no bias tensor, so a file holding one fails as an
        // unknown tensor.
        add(attention + ".query.weight", {state, state}, weights);
        add(attention + ".query.bias", {state}, f32);
        add(attention + ".key.weight", {state, state}, weights);
        add(attention + ".value.weight", {state, state}, weights);
        add(attention + ".value.bias", {state}, f32);
        add(attention + ".out.weight", {state, state}, weights);
        add(attention + ".out.bias", {state}, f32);
    }
    void addMlp(const QByteArray &prefix, qint64 state, TensorType weights)
    {
        add(prefix + "mlp_ln.weight", {state}, f32);
        add(prefix + "mlp_ln.bias", {state}, f32);
        // The MLP widens to four times the state and back: a state of 384 gives 384 × 1536 and
        // 1536 × 384 matrices.
        add(prefix + "mlp.0.weight", {state, 4 * state}, weights);
        add(prefix + "mlp.0.bias", {4 * state}, f32);
        add(prefix + "mlp.2.weight", {4 * state, state}, weights);
        add(prefix + "mlp.2.bias", {state}, f32);
    }

    QHash<QByteArray, ExpectedTensor> m_tensors;
    int m_seen = 0;
};

// Sequential little-endian reads that never pass the end of the file.
class Reader
{
public:
    explicit Reader(QFile &file)
        : m_file(file)
        , m_size(file.size())
    { }

    qint64 position() const { return m_file.pos(); }
    // Measured against the size taken at construction, not queried again.
    qint64 remaining() const { return m_size - m_file.pos(); }

    std::optional<qint32> int32()
    {
        char bytes[4];
        if (m_file.read(bytes, 4) != 4)
            return std::nullopt;
        // Four bytes read as a little-endian signed integer; nothing when the file ends first.
        return qFromLittleEndian<qint32>(bytes);
    }
    std::optional<QByteArray> bytes(qint64 count)
    {
        // Checked before reading, so a huge or negative count from a damaged header never reaches
        // QFile::read.
        if (count < 0 || count > remaining())
            return std::nullopt;
        QByteArray data = m_file.read(count);
        if (data.size() != count)
            return std::nullopt;
        return data;
    }
    // A count that goes past the end fails instead of seeking beyond the file.
    bool skip(qint64 count) { return count >= 0 && count <= remaining() && m_file.seek(m_file.pos() + count); }

private:
    QFile &m_file;
    qint64 m_size;
};

class Checker
{
public:
    explicit Checker(QFile &file)
        : m_in(file)
    { }

    // The reason the file cannot be loaded, or none.
    std::optional<QString> run()
    {
        const auto magic = m_in.int32();
        if (!magic)
            return QStringLiteral("it ends before its header");
        if (quint32(*magic) != ggmlMagic)
            return QStringLiteral("it is not a whisper.cpp model");
        HyperParameters p;
        for (qint32 *field : {&p.vocabulary, &p.audioContext, &p.audioState, &p.audioHeads, &p.audioLayers,
                 &p.textContext, &p.textState, &p.textHeads, &p.textLayers, &p.mels, &p.fileType}) {
            const auto value = m_in.int32();
            if (!value)
                return QStringLiteral("it ends inside its hyper-parameters");
            *field = *value;
        }
        // Bounds are checked before Layout is built, because Layout adds entries once per layer; a
        // damaged layer count would otherwise make it loop that many times.
        if (const auto reason = checkHyperParameters(p))
            return reason;
        std::optional<TensorType> weights;
        for (const auto &[fileType, type] : weightTypeOfFileType) {
            // The remainder picks the weight type and the quotient the quantization version, which
            // must lie between 0 and 2: 1008 gives type 8 (q5_0) at version 1.
            if (fileType == p.fileType % quantizationVersionFactor)
                weights = type;
        }
        // A negative file type such as -1000 still matches type 0 modulo 1000, so it is rejected
        // separately.
        if (!weights || p.fileType < 0 || p.fileType / quantizationVersionFactor > 2)
            return QStringLiteral("its weight type is unknown");
        if (const auto reason = checkFilters(p))
            return reason;
        if (const auto reason = checkVocabulary(p))
            return reason;
        Layout layout(p, *weights);
        if (const auto reason = checkTensors(layout))
            return reason;
        // The shape is stored only after every check has passed.
        m_shape = {p.audioState, p.audioHeads, p.audioLayers, p.textState, p.textHeads, p.textLayers, p.mels};
        return std::nullopt;
    }

    // The shape of the file that `run` accepted.
    const ModelShape &shape() const { return m_shape; }

private:
    static std::optional<QString> checkHyperParameters(const HyperParameters &p)
    {
        const auto within = [](qint32 value, qint32 low, qint32 high) { return value >= low && value <= high; };
        // Both contexts must equal the fixed values, the encoder and decoder widths must be equal,
        // and each width must split evenly among its heads: 384 with 6 heads passes, 384 with 7
        // fails.
        const bool shapeKnown = within(p.vocabulary, smallestVocabulary, largestVocabulary)
            && p.audioContext == audioContext && p.textContext == textContext && (p.mels == 80 || p.mels == 128)
            && within(p.audioState, 1, largestState) && p.textState == p.audioState
            && within(p.audioHeads, 1, largestHeads) && within(p.textHeads, 1, largestHeads)
            && p.audioState % p.audioHeads == 0 && p.textState % p.textHeads == 0
            && within(p.audioLayers, 1, largestLayers) && within(p.textLayers, 1, largestLayers);
        if (!shapeKnown)
            return QStringLiteral("its hyper-parameters match no Whisper model");
        return std::nullopt;
    }

    std::optional<QString> checkFilters(const HyperParameters &p)
    {
        const auto mels = m_in.int32();
        const auto bins = m_in.int32();
        if (!mels || !bins)
            return QStringLiteral("it ends before its mel filters");
        if (*mels != p.mels || *bins != filterBins)
            return QStringLiteral("its mel filter bank has the wrong size");
        // 80 mel bands × 201 bins × 4-byte floats gives 64320 bytes to skip.
        if (!m_in.skip(qint64(*mels) * *bins * 4))
            return QStringLiteral("it ends inside its mel filters");
        return std::nullopt;
    }

    std::optional<QString> checkVocabulary(const HyperParameters &p)
    {
        const auto tokens = m_in.int32();
        if (!tokens)
            return QStringLiteral("it ends before its vocabulary");
        // More tokens than the hyper-parameters' vocabulary is rejected; fewer is allowed.
        if (*tokens <= 0 || *tokens > p.vocabulary)
            return QStringLiteral("its vocabulary count is out of range");
        // Each token takes at least its four-byte length.
        if (qint64(*tokens) * 4 > m_in.remaining())
            return QStringLiteral("its vocabulary does not fit in the file");
        // Each token is a length followed by that many bytes, which are skipped unread.
        for (qint32 i = 0; i < *tokens; ++i) {
            const auto length = m_in.int32();
            if (!length)
                return QStringLiteral("it ends inside its vocabulary");
            if (*length < 0 || *length > longestToken)
                return QStringLiteral("a token of its vocabulary has an impossible length");
            if (!m_in.skip(*length))
                return QStringLiteral("it ends inside its vocabulary");
        }
        return std::nullopt;
    }

    std::optional<QString> checkTensors(Layout &layout)
    {
        // whisper.cpp stops at the first tensor header it cannot read whole.
        while (m_in.remaining() >= tensorHeaderSize) {
            // The loop condition leaves at least twelve bytes for these three fields.
            const qint32 dimensions = *m_in.int32();
            const qint32 nameLength = *m_in.int32();
            const qint32 type = *m_in.int32();
            if (dimensions < 1 || dimensions > maximumDimensions || nameLength < 1 || nameLength > longestTensorName)
                return QStringLiteral("a tensor header is damaged");
            // Entries past the file's dimension count stay 1, so they compare equal to the padded
            // expected shape.
            std::array<qint64, maximumDimensions> shape {1, 1, 1, 1};
            for (qint32 d = 0; d < dimensions; ++d) {
                const auto extent = m_in.int32();
                if (!extent)
                    return QStringLiteral("it ends inside a tensor header");
                shape[size_t(d)] = *extent;
            }
            const auto name = m_in.bytes(nameLength);
            if (!name)
                return QStringLiteral("it ends inside a tensor header");
            ExpectedTensor *expected = layout.find(*name);
            if (!expected)
                return QStringLiteral("it holds a tensor that no Whisper model has");
            const QString named = QString::fromLatin1(*name);
            if (expected->seen)
                return QStringLiteral("it holds the tensor %1 twice").arg(named);
            // shape[3] must be 1, since every tensor in Layout has at most three dimensions.
            if (dimensions != expected->dimensions || shape[0] != expected->shape[0] || shape[1] != expected->shape[1]
                || shape[2] != expected->shape[2] || shape[3] != 1)
                return QStringLiteral("the tensor %1 has the wrong shape").arg(named);
            // The type must be exactly the one Layout expects: f32 for biases and norms, and the
            // file type's weight type for the large matrices.
            if (type != expected->type.id)
                return QStringLiteral("the tensor %1 has the wrong type").arg(named);
            const qint64 elements = shape[0] * shape[1] * shape[2];
            // A first extent that does not fill whole blocks cannot be stored in this type.
            if (shape[0] % expected->type.blockElements != 0)
                return QStringLiteral("the tensor %1 has the wrong shape").arg(named);
            // For a q4_0 tensor of 384 × 1536: 589824 elements, 384 divides by 32, so 589824 / 32
            // × 18 = 331776 bytes of data are skipped.
            const qint64 bytes = elements / expected->type.blockElements * expected->type.blockBytes;
            if (!m_in.skip(bytes))
                return QStringLiteral("it ends inside the data of the tensor %1").arg(named);
            layout.markSeen(*expected);
        }
        // Reaching the end before every expected tensor has appeared means the file is cut short
        // or lacks tensors.
        if (layout.remaining() > 0)
            return QStringLiteral("it ends before all of its tensors");
        return std::nullopt;
    }

    Reader m_in;
    ModelShape m_shape;
};

QString kindOfItem(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("a special file");
}

} // namespace

Result<ModelShape> WhisperModelFile::inspect(const QString &path)
{
    using Inspected = Result<ModelShape>;
    // Messages carry only the file name, not its folder.
    const QString name = QFileInfo(path).fileName();
    // Builds the failure for an error number, with the system's text for it, and passes the number
    // on as well.
    const auto cannotOpen = [&name](int error) {
        return Inspected::failure(
            QStringLiteral("Cannot open the model file %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(error))),
            error);
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    // stat follows symbolic links, so a link is judged by what it points to.
    if (::stat(native.constData(), &info) != 0)
        return cannotOpen(errno);
    // Never opened: a named pipe would block the reader, a device would be read without end.
    if (!S_ISREG(info.st_mode))
        return Inspected::failure(
            QStringLiteral("The model file %1 is %2, not a regular file.").arg(name, kindOfItem(info.st_mode)));
    // O_NONBLOCK keeps open from waiting if the path has become a named pipe since stat; O_CLOEXEC
    // keeps the descriptor out of child processes.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return cannotOpen(errno);
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor when it is destroyed; if QFile refuses
    // it, the descriptor is closed here and EIO is reported.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return cannotOpen(EIO);
    }
    Checker checker(file);
    if (const auto reason = checker.run())
        return Inspected::failure(QStringLiteral("The model file %1 is damaged or incomplete: %2.").arg(name, *reason));
    return checker.shape();
}

Status WhisperModelFile::check(const QString &path)
{
    const Result<ModelShape> inspected = inspect(path);
    // Keeps only success or the failure and drops the shape.
    return inspected ? Status::success() : Status::failureOf(inspected);
}
