#pragma once

#include "Language.h"
#include "platform/core/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

// One entry of the transcription history.
struct TranscriptionRecord
{
    QUuid id;
    QString text;
    Language language = Language::english;
    QDateTime createdAt;
    // Seconds that the final transcription took (not the length of the audio).
    double durationSeconds = 0;
    // The display name of the selected model size when the entry was made.
    QString modelUsed;

    // A record with a fresh random id.
    static TranscriptionRecord make(
        QString text, Language language, QDateTime createdAt, double durationSeconds, QString modelUsed);

    // All six fields equal; a duration that is not a number never equals anything.
    friend bool operator==(const TranscriptionRecord &a, const TranscriptionRecord &b);

    // The JSON object with the six keys in field order, compact, dates as ISO 8601 text in UTC.
    // Refused when the duration is not a finite number, which JSON cannot carry.
    Result<QByteArray> toJson() const;
    // The same content as a QJsonObject (keys sorted), for pretty-printed exports.
    Result<QJsonObject> toJsonObject() const;
    // Fails when a key is missing or has the wrong type, the id is no UUID, the date does not
    // parse, or the language is unknown. Other keys are ignored.
    static Result<TranscriptionRecord> fromJson(const QJsonValue &value);
};

size_t qHash(const TranscriptionRecord &record, size_t seed = 0);

// A list of records as one compact JSON array, each record in field order.
Result<QByteArray> encodeRecords(const QList<TranscriptionRecord> &records);
// Fails as a whole when any element fails to decode.
Result<QList<TranscriptionRecord>> decodeRecords(const QByteArray &json);

// ISO 8601 in UTC with a "Z"; milliseconds only when the time has any.
QString iso8601String(const QDateTime &dateTime);
// Accepts ISO 8601 text with a time zone designator ("Z" or an offset), with or without
// fractional seconds.
std::optional<QDateTime> parseIso8601(const QString &text);
// The canonical 36-character form of a UUID, letters in upper case.
QString uuidString(const QUuid &uuid);
