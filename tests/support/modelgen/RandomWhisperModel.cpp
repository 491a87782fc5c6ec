/*
 * Builds a deterministic Whisper model file in whisper.cpp's ggml layout for tests. write checks
 * the options and then streams the parts in order through a QSaveFile: the header, the mel filter
 * bank, the stored vocabulary and every tensor. tensorsOf lists each tensor's name, shape, type
 * and fill. writeTensor draws each tensor's values from a Random seeded by the option seed mixed
 * with the tensor name, then lets an optional row planter overwrite rows. One Directions object,
 * shared by the token and position embedding planters, ties each decoder position to the token it
 * should emit. sharedFile caches the written files per option key for the life of the process.
 */
#include "RandomWhisperModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFloat16>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr quint32 ggmlMagic = 0x67676d6c;
constexpr qint32 typeF32 = 0;
constexpr qint32 typeF16 = 1;
constexpr qint32 fileTypeMostlyF16 = 1;
// The loader appends the special, language and timestamp tokens to the stored byte-level
// vocabulary itself.
constexpr int blankToken = 220;

// A small, fast deterministic generator (xorshift64*).
class Random
{
public:
    // A zero state would stay zero under the shifts and xors below, so seed 0 is replaced by a
    // fixed non-zero constant.
    explicit Random(quint64 seed)
        : m_state(seed ? seed : 0x9E3779B97F4A7C15ull)
    { }
    // Uniform in [-1, 1).
    float next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        const quint64 value = m_state * 0x2545F4914F6CDD1Dull;
        // The top 24 bits of the product, scaled by 2^-23, lie in [0, 2), and subtracting 1 gives
        // [-1, 1): 0 maps to exactly -1 and 16777215 to just under 1.
        return static_cast<float>((value >> 40) * (1.0 / 8388608.0) - 1.0);
    }

private:
    quint64 m_state;
};

// Derives a per-purpose seed from the option seed and a name by xoring in each byte and
// multiplying. Each tensor's stream therefore depends only on the seed and its own name, not on
// how many tensors come before it.
quint64 mix(quint64 seed, const QByteArray &name)
{
    quint64 hash = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Writes without checking results, so a failed write shows up only when QSaveFile::commit reports
// it.
class Writer
{
public:
    explicit Writer(QIODevice &device)
        : m_device(device)
    { }

    void i32(qint32 value)
    {
        // Header integers are written little-endian whatever the host.
        const qint32 little = qToLittleEndian(value);
        m_device.write(reinterpret_cast<const char *>(&little), sizeof little);
    }
    void bytes(const QByteArray &data) { m_device.write(data); }
    void floats(const std::vector<float> &values)
    {
        m_device.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * sizeof(float)));
    }

private:
    QIODevice &m_device;
};

// Slaney-style mel filter bank for 16 kHz audio and a 400-point FFT (201 bins), as Whisper uses.
std::vector<float> melFilters(int mels, int bins)
{
    // Below 1000 Hz mels are linear at 200/3 Hz each, so 1000 Hz is mel 15. Above that they grow
    // logarithmically, 27 mels per factor of 6.4, so 8000 Hz maps to about 45.25.
    const auto hzToMel = [](double hz) {
        const double fMin = 0.0, fSp = 200.0 / 3, minLogHz = 1000.0, minLogMel = (minLogHz - fMin) / fSp;
        const double logStep = std::log(6.4) / 27.0;
        return hz >= minLogHz ? minLogMel + std::log(hz / minLogHz) / logStep : (hz - fMin) / fSp;
    };
    const auto melToHz = [](double mel) {
        const double fMin = 0.0, fSp = 200.0 / 3, minLogHz = 1000.0, minLogMel = (minLogHz - fMin) / fSp;
        const double logStep = std::log(6.4) / 27.0;
        return mel >= minLogMel ? minLogHz * std::exp(logStep * (mel - minLogMel)) : fMin + fSp * mel;
    };
    const double maxMel = hzToMel(8000.0);
    // The mels + 2 edges are spaced evenly in mel from 0 to the 8000 Hz mel. Filter m rises from
    // edge m to its peak at edge m+1 and falls to edge m+2. With 80 mels the step is about 0.56
    // mel, about 37 Hz in the linear range.
    std::vector<double> edges(mels + 2);
    for (int i = 0; i < mels + 2; ++i)
        edges[i] = melToHz(maxMel * i / (mels + 1));
    std::vector<float> filters(size_t(mels) * bins, 0.0f);
    for (int m = 0; m < mels; ++m) {
        const double lower = edges[m], centre = edges[m + 1], upper = edges[m + 2];
        // Scaling the peak by 2 over the filter's width in Hz gives every triangle an area of 1,
        // whatever its width.
        const double norm = 2.0 / (upper - lower);
        for (int b = 0; b < bins; ++b) {
            // Bin b sits at 8000·b/(bins−1) Hz: with 201 bins they are 40 Hz apart and bin 200 is
            // at 8000 Hz. The smaller of the rising and falling slopes, clamped at 0, traces the
            // triangle.
            const double hz = 8000.0 * b / (bins - 1);
            const double rising = (hz - lower) / (centre - lower);
            const double falling = (upper - hz) / (upper - centre);
            filters[size_t(m) * bins + b] = float(std::max(0.0, std::min(rising, falling)) * norm);
        }
    }
    return filters;
}

// Phrase words take token ids 1000 to 1099, one id each, so a phrase of at most 100 words stays
// inside that range.
constexpr int phraseFirstToken = 1000;
constexpr int maximumPhrase = 100;

// Whisper's languages in the order of their tokens, as far as tests need them.
const QStringList languageOrder = {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("de"),
    QStringLiteral("es"), QStringLiteral("ru"), QStringLiteral("ko"), QStringLiteral("fr"), QStringLiteral("ja"),
    QStringLiteral("pt"), QStringLiteral("tr"), QStringLiteral("pl"), QStringLiteral("ca"), QStringLiteral("nl"),
    QStringLiteral("ar"), QStringLiteral("sv"), QStringLiteral("it")};

// Where the special tokens sit, which differs between multilingual and English-only models.
struct TokenLayout
{
    // The number of byte-level tokens the file stores. End-of-text is the first token after them,
    // one of those the loader appends.
    int storedTokens = 0;
    int endOfText = 0;
    // The language token that the first decoder position predicts; none for English-only models.
    std::optional<int> language;
    // Decoding without timestamps, the prompt is start, language, task and no-timestamps
    // (start and no-timestamps for English-only models): the output at its last position
    // predicts the first word.
    int firstWordPosition = 0;

    // In a multilingual model the language token follows start-of-transcript in languageOrder's
    // order, so "de" at index 2 gives 50261. write rejects an unknown language before this runs.
    static TokenLayout of(const RandomWhisperModel::Options &options)
    {
        if (options.englishOnly)
            return {50256, 50256, std::nullopt, 1};
        const int startOfTranscript = 50258;
        return {50257, 50257, startOfTranscript + 1 + int(languageOrder.indexOf(options.language)), 3};
    }
};
// The length of the planted position embeddings, and of the planted token embeddings measured
// in logits: far above what the random weights contribute.
constexpr float positionScale = 200.0f;
constexpr float plantedLogit = 15.0f;

// Returns the text of stored token index. Phrase words get their reserved ids with a leading blank
// and the blank sits at 220. Ids 0 to 93 are single characters counting up from '!'. Any other id
// becomes its base-26 letters, least significant first, after a blank: 94 = 3·26 + 16 gives " qd".
// Reserved ids past the phrase's end fall through to these generated pieces.
QByteArray token(int index, const QStringList &phrase)
{
    if (index >= phraseFirstToken && index < phraseFirstToken + phrase.size())
        return " " + phrase.at(index - phraseFirstToken).toUtf8();
    if (index == blankToken)
        return QByteArray(" ");
    if (index < 94)
        return QByteArray(1, char('!' + index));
    // Distinct word pieces with a leading blank, like most of Whisper's real vocabulary.
    QByteArray word(" ");
    int rest = index;
    do {
        word.append(char('a' + rest % 26));
        rest /= 26;
    } while (rest > 0);
    return word;
}

enum class Fill { weights, ones, zeros };

// Fills one row (the innermost dimension) when it is planted; false leaves it random.
using RowPlanter = std::function<bool(size_t row, std::vector<float> &values)>;

// Describes one tensor as writeTensor emits it: half selects f16 storage, fill sets the base value
// of every row, and plant, when set, may overwrite rows after filling.
struct Tensor
{
    QByteArray name;
    std::vector<int> shape; // innermost dimension first, as ggml counts them
    bool half = false;
    Fill fill = Fill::weights;
    RowPlanter plant = {};
};

// Appends a layer norm and one attention's projections under whisper.cpp's tensor names. Norms
// start as the identity (weight ones, bias zeros), biases start at zero, and matrices are random
// half precision.
void addBlock(std::vector<Tensor> &tensors, const QByteArray &prefix, const QByteArray &attention,
    const QByteArray &norm, int state)
{
    tensors.push_back({prefix + norm + ".weight", {state}, false, Fill::ones});
    tensors.push_back({prefix + norm + ".bias", {state}, false, Fill::zeros});
    tensors.push_back({prefix + attention + ".query.weight", {state, state}, true, Fill::weights});
    tensors.push_back({prefix + attention + ".query.bias", {state}, false, Fill::zeros});
    tensors.push_back({prefix + attention + ".key.weight", {state, state}, true, Fill::weights});
    tensors.push_back({prefix + attention + ".value.weight", {state, state}, true, Fill::weights});
    tensors.push_back({prefix + attention + ".value.bias", {state}, false, Fill::zeros});
    tensors.push_back({prefix + attention + ".out.weight", {state, state}, true, Fill::weights});
    tensors.push_back({prefix + attention + ".out.bias", {state}, false, Fill::zeros});
}

// The MLP widens the state fourfold and back: with micro's width of 64, mlp.0 has 256 rows of 64
// values and mlp.2 has 64 rows of 256.
void addMlp(std::vector<Tensor> &tensors, const QByteArray &prefix, int state)
{
    tensors.push_back({prefix + "mlp_ln.weight", {state}, false, Fill::ones});
    tensors.push_back({prefix + "mlp_ln.bias", {state}, false, Fill::zeros});
    tensors.push_back({prefix + "mlp.0.weight", {state, 4 * state}, true, Fill::weights});
    tensors.push_back({prefix + "mlp.0.bias", {4 * state}, false, Fill::zeros});
    tensors.push_back({prefix + "mlp.2.weight", {4 * state, state}, true, Fill::weights});
    tensors.push_back({prefix + "mlp.2.bias", {state}, false, Fill::zeros});
}

// Unit directions with zero mean (layer norm removes the mean), one per decoder position that
// predicts something: the language, each word, and end-of-text for every later position.
class Directions
{
public:
    // Builds firstWordPosition + words + 1 vectors. For a multilingual model with two words that
    // makes six: position 0 for the language, 3 and 4 for the words and 5 for end-of-text.
    // Positions 1 and 2 get directions too, but no token points at them.
    Directions(int state, int words, const TokenLayout &layout, quint32 seed)
        : m_words(words)
        , m_layout(layout)
    {
        Random random(mix(seed, "directions"));
        for (int i = 0; i < layout.firstWordPosition + words + 1; ++i) {
            std::vector<float> v(static_cast<size_t>(state));
            double mean = 0;
            for (float &x : v) {
                x = random.next();
                mean += x;
            }
            mean /= state;
            // Subtracting the mean and dividing by the Euclidean norm leaves a zero-mean unit
            // vector, which a layer norm with ones and zeros maps to √state times itself.
            double norm = 0;
            for (float &x : v) {
                x = float(x - mean);
                norm += double(x) * x;
            }
            norm = std::sqrt(norm);
            for (float &x : v)
                x = float(x / norm);
            m_directions.push_back(std::move(v));
        }
    }
    const std::vector<float> &atPosition(size_t position) const
    {
        // Later positions clamp to end-of-text's direction, so every position after the phrase
        // keeps predicting end-of-text.
        return m_directions[std::min(position, size_t(m_layout.firstWordPosition + m_words))];
    }
    // The position whose output should be `token`, if it is planted.
    std::optional<size_t> positionEmitting(size_t token) const
    {
        if (m_layout.language && token == size_t(*m_layout.language))
            return 0;
        const size_t firstWord = size_t(m_layout.firstWordPosition);
        if (token >= size_t(phraseFirstToken) && token < size_t(phraseFirstToken + m_words))
            return firstWord + (token - phraseFirstToken);
        if (token == size_t(m_layout.endOfText))
            return firstWord + m_words;
        return std::nullopt;
    }

private:
    int m_words;
    TokenLayout m_layout;
    std::vector<std::vector<float>> m_directions;
};

std::vector<Tensor> tensorsOf(const RandomWhisperModel::HyperParameters &p, std::shared_ptr<Directions> directions)
{
    std::vector<Tensor> tensors;
    const int a = p.audioState;
    tensors.push_back({"encoder.positional_embedding", {a, p.audioContext}, false, Fill::weights});
    // Convolution kernels are 3 wide. With three dimensions, writeTensor takes the fan-in as 3
    // times the input channels.
    tensors.push_back({"encoder.conv1.weight", {3, p.mels, a}, true, Fill::weights});
    tensors.push_back({"encoder.conv1.bias", {1, a}, false, Fill::zeros});
    tensors.push_back({"encoder.conv2.weight", {3, a, a}, true, Fill::weights});
    tensors.push_back({"encoder.conv2.bias", {1, a}, false, Fill::zeros});
    for (int layer = 0; layer < p.audioLayers; ++layer) {
        const QByteArray prefix = "encoder.blocks." + QByteArray::number(layer) + ".";
        addBlock(tensors, prefix, "attn", "attn_ln", a);
        addMlp(tensors, prefix, a);
    }
    tensors.push_back({"encoder.ln_post.weight", {a}, false, Fill::ones});
    tensors.push_back({"encoder.ln_post.bias", {a}, false, Fill::zeros});

    const int t = p.textState;
    // Layer norm turns a residual dominated by a unit direction d into about √t·d. A token row of
    // d·15/√t therefore scores a logit near 15 at that position; for micro, t = 64 gives rows of
    // length 1.875.
    const float tokenLength = plantedLogit / std::sqrt(float(t));
    // Token embedding rows are indexed by token id, so the planter receives the id and plants only
    // the ids positionEmitting knows.
    tensors.push_back({"decoder.token_embedding.weight", {t, p.vocabulary}, true, Fill::weights,
        [directions, tokenLength](size_t row, std::vector<float> &values) {
            const auto position = directions->positionEmitting(row);
            if (!position)
                return false;
            const auto &direction = directions->atPosition(*position);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = direction[i] * tokenLength;
            return true;
        }});
    // All textContext position rows are planted, each at length 200, far longer than any random
    // row.
    tensors.push_back({"decoder.positional_embedding", {t, p.textContext}, false, Fill::weights,
        [directions](size_t row, std::vector<float> &values) {
            const auto &direction = directions->atPosition(row);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = direction[i] * positionScale;
            return true;
        }});
    for (int layer = 0; layer < p.textLayers; ++layer) {
        const QByteArray prefix = "decoder.blocks." + QByteArray::number(layer) + ".";
        addBlock(tensors, prefix, "attn", "attn_ln", t);
        addBlock(tensors, prefix, "cross_attn", "cross_attn_ln", t);
        addMlp(tensors, prefix, t);
    }
    tensors.push_back({"decoder.ln.weight", {t}, false, Fill::ones});
    tensors.push_back({"decoder.ln.bias", {t}, false, Fill::zeros});
    return tensors;
}

void writeTensor(QFileDevice &device, const Tensor &tensor, quint32 seed, bool withoutWeights)
{
    Writer out(device);
    size_t count = 1;
    for (const int dimension : tensor.shape)
        count *= size_t(dimension);
    // The header holds the dimension count, name length, type, each dimension and the name, all
    // ahead of the data.
    out.i32(qint32(tensor.shape.size()));
    out.i32(qint32(tensor.name.size()));
    out.i32(tensor.half ? typeF16 : typeF32);
    for (const int dimension : tensor.shape)
        out.i32(dimension);
    out.bytes(tensor.name);
    if (withoutWeights) {
        // withoutWeights extends the file by the data's byte size and seeks past it instead of
        // writing, leaving a sparse hole. Micro's token embedding, 64 × 51865 halves, reserves
        // 6638720 bytes.
        const qint64 end = device.pos() + qint64(count) * (tensor.half ? 2 : 4);
        device.resize(end);
        device.seek(end);
        return;
    }

    // Uniform weights scaled by the fan-in keep every activation near unit size; the layer
    // norms in between keep it there, so nothing overflows in half precision.
    const int fanIn = tensor.shape.size() == 3 ? tensor.shape[0] * tensor.shape[1] : tensor.shape[0];
    // Example: micro's mlp.2.weight, shape {256, 64}, has fan-in 256 and scale 1/16, and conv1
    // with 80 mels has fan-in 240. One-dimensional tensors and names containing positional or
    // token get 0.02 instead.
    const float scale = tensor.shape.size() == 1 || tensor.name.contains("positional") || tensor.name.contains("token")
        ? 0.02f
        : float(1.0 / std::sqrt(double(fanIn)));
    Random random(mix(seed, tensor.name));

    // Rows are the innermost dimension, so a conv bias of shape {1, a} is a rows of one value
    // each.
    const size_t rowLength = size_t(tensor.shape[0]);
    const size_t rows = count / rowLength;
    std::vector<float> row(rowLength);
    std::vector<qfloat16> halfRow(rowLength);
    for (size_t r = 0; r < rows; ++r) {
        for (float &value : row) {
            switch (tensor.fill) {
            case Fill::ones:
                value = 1.0f;
                break;
            case Fill::zeros:
                value = 0.0f;
                break;
            case Fill::weights:
                // Ones and zeros draw nothing from random. Planted rows are still drawn before the
                // planter runs, so the stream, and with it every unplanted row, does not depend on
                // which rows get planted.
                value = random.next() * scale;
                break;
            }
        }
        if (tensor.plant)
            tensor.plant(r, row);
        // Half tensors are converted to qfloat16 row by row, and the converted values are the ones
        // written.
        if (tensor.half) {
            for (size_t i = 0; i < rowLength; ++i)
                halfRow[i] = qfloat16(row[i]);
            device.write(reinterpret_cast<const char *>(halfRow.data()), qint64(rowLength * sizeof(qfloat16)));
        } else {
            out.floats(row);
        }
    }
}

} // namespace

RandomWhisperModel::HyperParameters RandomWhisperModel::hyperParameters(Shape shape)
{
    HyperParameters p;
    // The audio and text halves share width, heads and layers. Every shape has heads of 64 values
    // except micro, whose 64 split into 2 heads of 32. Contexts, mels and vocabulary keep their
    // defaults.
    const auto set = [&p](int state, int heads, int layers) {
        p.audioState = p.textState = state;
        p.audioHeads = p.textHeads = heads;
        p.audioLayers = p.textLayers = layers;
    };
    switch (shape) {
    case Shape::micro:
        set(64, 2, 1);
        break;
    case Shape::tiny:
        set(384, 6, 4);
        break;
    case Shape::base:
        set(512, 8, 6);
        break;
    case Shape::small:
        set(768, 12, 12);
        break;
    }
    return p;
}

std::optional<RandomWhisperModel::Shape> RandomWhisperModel::shapeFromName(const QString &name)
{
    // This is an exact, case-sensitive match against shapeName; any other name gives none.
    for (const Shape shape : {Shape::micro, Shape::tiny, Shape::base, Shape::small}) {
        if (shapeName(shape) == name)
            return shape;
    }
    return std::nullopt;
}

QString RandomWhisperModel::shapeName(Shape shape)
{
    switch (shape) {
    case Shape::micro:
        return QStringLiteral("micro");
    case Shape::tiny:
        return QStringLiteral("tiny");
    case Shape::base:
        return QStringLiteral("base");
    case Shape::small:
        return QStringLiteral("small");
    }
    // Reached only for a value outside the enum.
    return {};
}

QStringList RandomWhisperModel::shapeNames()
{
    // Must list the same names as shapeName, because make_test_model prints them as the usage
    // choices.
    return {QStringLiteral("micro"), QStringLiteral("tiny"), QStringLiteral("base"), QStringLiteral("small")};
}

bool RandomWhisperModel::write(const QString &path, Shape shape, quint32 seed, QString *error)
{
    Options options;
    options.shape = shape;
    options.seed = seed;
    return write(path, options, error);
}

bool RandomWhisperModel::write(const QString &path, const Options &options, QString *error)
{
    // Both rejections happen before the file is opened, so invalid options never touch path.
    if (options.phrase.size() > maximumPhrase) {
        if (error)
            *error = QStringLiteral("phrase too long");
        return false;
    }
    if (!options.englishOnly && !languageOrder.contains(options.language)) {
        if (error)
            *error = QStringLiteral("unknown language %1").arg(options.language);
        return false;
    }
    HyperParameters p = options.hyperParameters.value_or(hyperParameters(options.shape));
    const TokenLayout layout = TokenLayout::of(options);
    // An English-only model's vocabulary is forced to 51864, even over explicit hyperParameters.
    if (options.englishOnly)
        p.vocabulary = 51864;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure partway
    // through leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    Writer out(file);
    out.i32(qint32(ggmlMagic));
    // Eleven header integers follow in this order, the file type last.
    for (const int value : {p.vocabulary, p.audioContext, p.audioState, p.audioHeads, p.audioLayers, p.textContext,
             p.textState, p.textHeads, p.textLayers, p.mels, fileTypeMostlyF16})
        out.i32(value);

    constexpr int fftBins = 201;
    out.i32(p.mels);
    out.i32(fftBins);
    out.floats(melFilters(p.mels, fftBins));

    // Only storedTokens entries are written, fewer than the vocabulary; each is a length followed
    // by its bytes.
    out.i32(layout.storedTokens);
    for (int index = 0; index < layout.storedTokens; ++index) {
        const QByteArray text = token(index, options.phrase);
        out.i32(qint32(text.size()));
        out.bytes(text);
    }

    // The shared_ptr lets both planter lambdas in tensorsOf hold the same Directions. An empty
    // phrase makes end-of-text the first word's position, so the model stops at once.
    const auto directions = std::make_shared<Directions>(p.textState, int(options.phrase.size()), layout, options.seed);
    for (const Tensor &tensor : tensorsOf(p, directions))
        writeTensor(file, tensor, options.seed, options.withoutWeights);

    // commit fails if any earlier write failed, and path is then left untouched.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString RandomWhisperModel::sharedFile(const Options &options)
{
    static QMutex mutex;
    static QHash<QString, QString> files;
    // The key covers the shape, the seed, a hash of the phrase, and the language or English-only;
    // for the defaults it reads micro-1-<hash>-en.
    const QString key = shapeName(options.shape) + QLatin1Char('-') + QString::number(options.seed) + QLatin1Char('-')
        + QString::number(qHash(options.phrase.join(QLatin1Char('\n'))), 16) + QLatin1Char('-')
        + (options.englishOnly ? QStringLiteral("en-only") : options.language);
    // The lock is held while writing, so a concurrent caller for the same key waits and then gets
    // the cached path instead of writing the file twice.
    QMutexLocker locker(&mutex);
    if (const auto found = files.constFind(key); found != files.constEnd())
        return *found;
    // The folder name carries the process id, so parallel test processes never write into each
    // other's files.
    const QString folder
        = QDir::temp().filePath(QStringLiteral("quillvane-test-models-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/ggml-") + key + QStringLiteral(".bin");
    // A failure is not cached, so a later call tries again.
    if (!write(path, options))
        return {};
    files.insert(key, path);
    return path;
}
