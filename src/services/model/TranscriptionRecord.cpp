/*
 * Encodes transcription records as JSON and decodes them back, one record or a whole array.
 * Encoding writes the fields by hand in a fixed order (id, text, language, createdAt,
 * durationSeconds, modelUsed), so the bytes always keep that order. Decoding checks each field's
 * type and form and fails with a message at the first one that is wrong. Dates travel as UTC ISO
 * 8601 text, ids as bare upper-case UUIDs and languages as their raw values. An array decodes only
 * when every element does.
 */
#include "TranscriptionRecord.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

// One JSON value in compact text form.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument serializes only an array or an object, so the value is wrapped in a
    // one-element array and the brackets are cut off: the string hello becomes ["hello"] and then
    // "hello".
    QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

template<typename T> Result<T> missingOrWrong(const char *key)
{
    return Result<T>::failure(
        QStringLiteral("The value for key \"%1\" is missing or of the wrong type").arg(QLatin1String(key)));
}

} // namespace

TranscriptionRecord TranscriptionRecord::make(
    QString text, Language language, QDateTime createdAt, double durationSeconds, QString modelUsed)
{
    return {
        QUuid::createUuid(), std::move(text), language, std::move(createdAt), durationSeconds, std::move(modelUsed)};
}

bool operator==(const TranscriptionRecord &a, const TranscriptionRecord &b)
{
    return a.id == b.id && a.text == b.text && a.language == b.language && a.createdAt == b.createdAt
        && a.durationSeconds == b.durationSeconds && a.modelUsed == b.modelUsed;
}

size_t qHash(const TranscriptionRecord &record, size_t seed)
{
    // The language enters by its raw value and the date by its milliseconds since the epoch.
    return qHashMulti(seed, record.id, record.text, rawValue(record.language), record.createdAt.toMSecsSinceEpoch(),
        record.durationSeconds, record.modelUsed);
}

QString uuidString(const QUuid &uuid)
{
    // The bare 36-character form in capitals, which fromJson reads back in either letter case.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString iso8601String(const QDateTime &dateTime)
{
    const QDateTime utc = dateTime.toUTC();
    // Milliseconds are written only when they are not zero: 12:00:00.000 UTC becomes 12:00:00Z,
    // while 12:00:00.250 becomes 12:00:00.250Z.
    return utc.toString(utc.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
}

std::optional<QDateTime> parseIso8601(const QString &text)
{
    // The pattern demands a zone, Z or an offset, so a text that Qt would read as local time is
    // refused before it is parsed. The fraction may have one to nine digits.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:?\d{2})$)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Kept in UTC whatever offset the text named: 14:00:00+02:00 becomes 12:00:00Z.
    return parsed.toUTC();
}

Result<QByteArray> TranscriptionRecord::toJson() const
{
    // JSON has no number for NaN or infinity, so such a duration fails the encoding instead of
    // writing a value that could not be read back as a number.
    if (!std::isfinite(durationSeconds))
        return Result<QByteArray>::failure(
            QStringLiteral("Unable to encode durationSeconds: %1 is not a finite number").arg(durationSeconds));
    QByteArray out = "{";
    const auto field = [&out](const char *key, const QJsonValue &value) {
        // Only the opening brace is in the buffer before the first field, so a comma goes before
        // every field except the first.
        if (out.size() > 1)
            out += ',';
        out += jsonText(QString::fromLatin1(key)) + ':' + jsonText(value);
    };
    field("id", uuidString(id));
    field("text", text);
    field("language", rawValue(language));
    field("createdAt", iso8601String(createdAt));
    field("durationSeconds", durationSeconds);
    field("modelUsed", modelUsed);
    out += '}';
    return out;
}

Result<QJsonObject> TranscriptionRecord::toJsonObject() const
{
    const auto json = toJson();
    if (!json)
        return Result<QJsonObject>::failure(json.error());
    // Parses the text that toJson just wrote, so the object holds the same fields in the same
    // forms.
    return QJsonDocument::fromJson(*json).object();
}

Result<TranscriptionRecord> TranscriptionRecord::fromJson(const QJsonValue &value)
{
    using R = Result<TranscriptionRecord>;
    if (!value.isObject())
        return R::failure(QStringLiteral("Expected a record object"));
    const QJsonObject object = value.toObject();
    TranscriptionRecord record;

    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString())
        return missingOrWrong<TranscriptionRecord>("id");
    // Any well-formed UUID in the bare 36-character form, in either letter case; the nil UUID
    // too. QUuid also accepts braces and tells failure only by the nil UUID, so the form is
    // checked first.
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString idText = id.toString();
    if (!uuidForm.match(idText).hasMatch())
        return R::failure(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    record.id = QUuid::fromString(idText);

    const QJsonValue text = object.value(QLatin1String("text"));
    if (!text.isString())
        return missingOrWrong<TranscriptionRecord>("text");
    record.text = text.toString();

    const QJsonValue language = object.value(QLatin1String("language"));
    if (!language.isString())
        return missingOrWrong<TranscriptionRecord>("language");
    // Matched exactly against each raw value, so "English" or "en" is refused.
    const auto parsedLanguage = fromRawValue<Language>(language.toString());
    if (!parsedLanguage)
        return R::failure(
            QStringLiteral("Cannot initialize Language from invalid String value %1").arg(language.toString()));
    record.language = *parsedLanguage;

    const QJsonValue createdAt = object.value(QLatin1String("createdAt"));
    if (!createdAt.isString())
        return missingOrWrong<TranscriptionRecord>("createdAt");
    const auto date = parseIso8601(createdAt.toString());
    if (!date)
        return R::failure(QStringLiteral("Expected date string to be ISO8601-formatted."));
    record.createdAt = *date;

    const QJsonValue duration = object.value(QLatin1String("durationSeconds"));
    // isDouble holds for any JSON number, so an integer such as 3 is read as 3.0.
    if (!duration.isDouble())
        return missingOrWrong<TranscriptionRecord>("durationSeconds");
    record.durationSeconds = duration.toDouble();

    const QJsonValue modelUsed = object.value(QLatin1String("modelUsed"));
    if (!modelUsed.isString())
        return missingOrWrong<TranscriptionRecord>("modelUsed");
    record.modelUsed = modelUsed.toString();

    return record;
}

Result<QByteArray> encodeRecords(const QList<TranscriptionRecord> &records)
{
    QByteArray out = "[";
    for (const TranscriptionRecord &record : records) {
        const auto json = record.toJson();
        if (!json)
            return json;
        if (out.size() > 1)
            out += ',';
        out += *json;
    }
    out += ']';
    return out;
}

Result<QList<TranscriptionRecord>> decodeRecords(const QByteArray &json)
{
    using R = Result<QList<TranscriptionRecord>>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return R::failure(QStringLiteral("The data couldn't be read because it isn't in the correct format: %1")
                              .arg(parseError.errorString()));
    if (!document.isArray())
        return R::failure(QStringLiteral("Expected to decode an array of records"));
    QList<TranscriptionRecord> records;
    const QJsonArray array = document.array();
    // Room is reserved for every element, because the array decodes either whole or not at all.
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto record = TranscriptionRecord::fromJson(element);
        // One bad element fails the whole array with that element's reason; its position is not
        // reported.
        if (!record)
            return R::failure(record.error());
        records.append(std::move(record).value());
    }
    return records;
}
