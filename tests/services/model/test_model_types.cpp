/*
 * Tests the model value types: lookups from raw strings to enum cases, the completeness of each
 * enum's tables, and the JSON form of a TranscriptionRecord. Records go through toJson,
 * toJsonObject, encodeRecords and decodeRecords. A decoded list must compare equal to the one
 * encoded, any bad element fails the whole list with an error message, and a record with a
 * non-finite duration is never written. The JSON variants are built by editing one key of a sample
 * record's encoding.
 */
#include "TestMain.h"

#include "services/model/HUDOverlayStyle.h"
#include "services/model/Language.h"
#include "services/model/TextInjectionMethod.h"
#include "services/model/TranscriptionRecord.h"
#include "services/model/WhisperModelSize.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// The text mixes a quote, a newline, markup, a double space and an accented letter, so escaping
// must keep every character; the id is given in braced lower case but is written in upper case
// without braces.
TranscriptionRecord sampleRecord()
{
    return {QUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")),
        QStringLiteral("Hello \"world\"\n<b>two</b>  spaces é"), Language::french,
        QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 250), Qt::UTC), 1.75, QStringLiteral("Standard")};
}

// Replaces or adds key in the single JSON object, or removes it when value is undefined, and wraps
// the result in brackets because decodeRecords reads a list. QJsonObject keeps its keys sorted, so
// every edited row also changes the key order, and the rows that still decode show that decoding
// does not depend on field order.
QByteArray withKey(const QByteArray &json, const QString &key, const QJsonValue &value)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return "[" + QJsonDocument(object).toJson(QJsonDocument::Compact) + "]";
}

} // namespace

class TestModelTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValueLookupIsExact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("language raw value") << QStringLiteral("english") << true;
        QTest::newRow("display name") << QStringLiteral("English") << false;
        QTest::newRow("leading blank") << QStringLiteral(" english") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void rawValueLookupIsExact()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        // Only the exact raw value matches: the display name, a leading blank and an empty string
        // find nothing.
        QCOMPARE(fromRawValue<Language>(text).has_value(), found);
    }

    void modelSizeLookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: nothing
        QTest::newRow("turbo") << QStringLiteral("large-v3-turbo") << int(WhisperModelSize::largeTurbo);
        // The folder form of the turbo name, with an underscore, is not a raw value.
        QTest::newRow("turbo folder style") << QStringLiteral("large-v3_turbo") << -1;
        QTest::newRow("distil") << QStringLiteral("distil-large-v3") << int(WhisperModelSize::distilLargeV3);
        QTest::newRow("small") << QStringLiteral("small") << int(WhisperModelSize::small);
        QTest::newRow("display name") << QStringLiteral("Standard") << -1;
    }
    void modelSizeLookups()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto size = fromRawValue<WhisperModelSize>(text);
        // An absent result becomes -1, so it can be compared in the same int column as the enum
        // values.
        QCOMPARE(size ? int(*size) : -1, expected);
    }

    void tablesAreComplete()
    {
        // Fourteen languages and seven model sizes, English first and Hindi last; adding a case
        // means updating these counts.
        QCOMPARE(allCases<Language>().size(), 14);
        QCOMPARE(allCases<WhisperModelSize>().size(), 7);
        QCOMPARE(allCases<Language>().first(), Language::english);
        QCOMPARE(allCases<Language>().last(), Language::hindi);
        // For every language the raw value round trips through fromRawValue, id equals the raw
        // value and the code has two characters; every language but English has a sample phrase.
        for (Language language : allCases<Language>()) {
            QCOMPARE(fromRawValue<Language>(rawValue(language)), language);
            QCOMPARE(id(language), rawValue(language));
            QCOMPARE(code(language).size(), 2);
            QCOMPARE(samplePhrase(language).has_value(), language != Language::english);
        }
        QCOMPARE(flag(Language::english), QStringLiteral("🇬🇧"));
        QCOMPARE(flag(Language::portuguese), QStringLiteral("🇧🇷"));
        QCOMPARE(displayName(Language::hindi), QStringLiteral("हिन्दी"));
        QCOMPARE(modelFolderName(WhisperModelSize::largeTurbo), QStringLiteral("openai_whisper-large-v3_turbo"));
        QCOMPARE(modelDisplayName(WhisperModelSize::small), QStringLiteral("Standard"));
        // Of all model sizes, only the distil model is English-only.
        for (WhisperModelSize size : allCases<WhisperModelSize>())
            QCOMPARE(isEnglishOnly(size), size == WhisperModelSize::distilLargeV3);
        QCOMPARE(rawValue(TextInjectionMethod::automatic), QStringLiteral("auto"));
        QCOMPARE(fromRawValue<TextInjectionMethod>(QStringLiteral("auto")), TextInjectionMethod::automatic);
        QCOMPARE(fromRawValue<HUDOverlayStyle>(QStringLiteral("minimal")), HUDOverlayStyle::minimal);
        QVERIFY(!fromRawValue<HUDOverlayStyle>(QStringLiteral("Dark")));
    }

    void recordJsonKeepsFieldOrderAndForms()
    {
        const auto json = sampleRecord().toJson();
        QVERIFY(json);
        const QByteArray text = *json;
        // The id comes first, in upper case without braces, and the object is written compactly
        // with no spaces after colons or commas.
        QVERIFY(text.startsWith(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":)"));
        // The remaining fields follow text in this order; a time with milliseconds is written with
        // three fractional digits and a Z suffix.
        QVERIFY(text.contains(
            R"("language":"french","createdAt":"2026-03-01T14:05:09.250Z","durationSeconds":1.75,"modelUsed":"Standard"})"));
        // The newline inside the text is escaped, so the compact output holds no raw line break.
        QVERIFY(!text.contains('\n'));
        const auto whole = TranscriptionRecord {sampleRecord().id, {}, Language::english,
            QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC), 2,
            {}}.toJson();
        // A time with no milliseconds is written without a fractional part.
        QVERIFY(whole->contains(R"("createdAt":"2026-03-01T14:05:09Z")"));
    }

    void recordRoundTrips()
    {
        // The second record has the current UTC time with its milliseconds and a duration of 0.1,
        // so both must come back exactly for the lists to compare equal.
        const QList<TranscriptionRecord> records {sampleRecord(),
            TranscriptionRecord::make(QStringLiteral("नमस्ते 🎉"), Language::hindi, QDateTime::currentDateTimeUtc(), 0.1,
                QStringLiteral("Nano"))};
        const auto encoded = encodeRecords(records);
        QVERIFY(encoded);
        const auto decoded = decodeRecords(*encoded);
        QVERIFY2(decoded, qPrintable(decoded.error()));
        QCOMPARE(*decoded, records);
    }

    void decodeFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // A single record's object; each row wraps it in a list or edits one key.
        const QByteArray base = *sampleRecord().toJson();
        QTest::newRow("complete") << "[" + base + "]" << true;
        QTest::newRow("extra key") << withKey(base, QStringLiteral("pinned"), true) << true;
        // A time with an offset is accepted, while one with no zone at all is rejected below.
        QTest::newRow("offset date") << withKey(
            base, QStringLiteral("createdAt"), QStringLiteral("2026-03-01T16:05:09+02:00"))
                                     << true;
        QTest::newRow("no modelUsed") << withKey(base, QStringLiteral("modelUsed"), QJsonValue::Undefined) << false;
        QTest::newRow("unknown language")
            << withKey(base, QStringLiteral("language"), QStringLiteral("klingon")) << false;
        QTest::newRow("bad uuid") << withKey(base, QStringLiteral("id"), QStringLiteral("not-a-uuid")) << false;
        // Braces are rejected on decoding even though the sample id was built from a braced
        // string.
        QTest::newRow("braced uuid") << withKey(
            base, QStringLiteral("id"), QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"))
                                     << false;
        QTest::newRow("date without zone")
            << withKey(base, QStringLiteral("createdAt"), QStringLiteral("2026-03-01T14:05:09")) << false;
        QTest::newRow("date as number") << withKey(base, QStringLiteral("createdAt"), 12345) << false;
        QTest::newRow("duration as text")
            << withKey(base, QStringLiteral("durationSeconds"), QStringLiteral("1.0")) << false;
        QTest::newRow("duration null") << withKey(base, QStringLiteral("durationSeconds"), QJsonValue::Null) << false;
        QTest::newRow("not json") << QByteArray("[{") << false;
        // The bare object is not a list and is rejected.
        QTest::newRow("object, not list") << base << false;
        // An empty object as the second element makes the whole list fail, not just that element.
        QTest::newRow("one bad element fails all") << "[" + base + ",{}]" << false;
    }
    void decodeFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto result = decodeRecords(json);
        QCOMPARE(result.ok(), decodes);
        // Every failure carries an error message.
        if (!decodes)
            QVERIFY(!result.error().isEmpty());
    }

    // Every well-formed 36-character UUID is an id, whatever its version, variant or letter case;
    // it is written back in upper case.
    void recordIdIsAnyWellFormedUuid_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("written");
        const QString none;
        QTest::newRow("all zero") << QStringLiteral("00000000-0000-0000-0000-000000000000")
                                  << QStringLiteral("00000000-0000-0000-0000-000000000000");
        QTest::newRow("all ones") << QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff")
                                  << QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF");
        QTest::newRow("lower case") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")
                                    << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        QTest::newRow("mixed case") << QStringLiteral("0F8fad5B-d9CB-469f-A165-70867728950e")
                                    << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        QTest::newRow("time-based, version 1") << QStringLiteral("C232AB00-9414-11EC-B3C8-9F6BDECED846")
                                               << QStringLiteral("C232AB00-9414-11EC-B3C8-9F6BDECED846");
        // Version and variant digits are not checked: zeros there are still accepted.
        QTest::newRow("no version or variant") << QStringLiteral("12345678-1234-0234-0234-123456789ABC")
                                               << QStringLiteral("12345678-1234-0234-0234-123456789ABC");
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("one digit short") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950") << none;
        QTest::newRow("one digit long") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950EA") << none;
        QTest::newRow("no hyphens") << QStringLiteral("0F8FAD5BD9CB469FA16570867728950E") << none;
        QTest::newRow("hyphen moved") << QStringLiteral("0F8FAD5-BD9CB-469F-A165-70867728950E") << none;
        QTest::newRow("not hexadecimal") << QStringLiteral("0F8FAD5G-D9CB-469F-A165-70867728950E") << none;
        QTest::newRow("braces") << QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}") << none;
        QTest::newRow("leading blank") << QStringLiteral(" 0F8FAD5B-D9CB-469F-A165-70867728950E") << none;
        // A full-width digit is a Unicode digit but not an ASCII hexadecimal one, so it is
        // rejected.
        QTest::newRow("full-width digit") << QStringLiteral("０F8FAD5B-D9CB-469F-A165-70867728950E") << none;
    }
    void recordIdIsAnyWellFormedUuid()
    {
        QFETCH(QString, id);
        QFETCH(QString, written);
        const QByteArray base = *sampleRecord().toJson();
        const auto decoded = decodeRecords(withKey(base, QStringLiteral("id"), id));
        // An empty expected form marks a row that must fail to decode.
        QCOMPARE(decoded.ok(), !written.isEmpty());
        if (!decoded)
            return;
        QCOMPARE(decoded->size(), 1);
        // Re-encodes the decoded record and checks that the id is written first, in the expected
        // upper-case form.
        QVERIFY(decoded->first().toJson()->startsWith(QStringLiteral(R"({"id":"%1",)").arg(written).toLatin1()));
    }

    void nonFiniteDurationIsNeverWritten_data()
    {
        QTest::addColumn<double>("duration");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteDurationIsNeverWritten()
    {
        QFETCH(double, duration);
        TranscriptionRecord record = sampleRecord();
        record.durationSeconds = duration;
        // toJson gives no value for a NaN or infinite duration, since JSON numbers have no form
        // for them.
        QVERIFY(!record.toJson());
        // One such record makes encodeRecords fail for the whole list.
        QVERIFY(!encodeRecords({sampleRecord(), record}));
        // The object form refuses it as well, not just the text form.
        QVERIFY(!record.toJsonObject());
    }

    void equality()
    {
        const TranscriptionRecord record = sampleRecord();
        TranscriptionRecord other = record;
        QCOMPARE(other, record);
        // Equal records must hash equally.
        QCOMPARE(qHash(other), qHash(record));
        other.durationSeconds = 1.76;
        QVERIFY(!(other == record));
        TranscriptionRecord nan = record;
        nan.durationSeconds = std::nan("");
        // Durations are compared with ==, so a record with a NaN duration is not equal even to
        // itself.
        QVERIFY(!(nan == nan));
        const TranscriptionRecord second = TranscriptionRecord::make(
            QStringLiteral("b"), Language::english, record.createdAt, 1, QStringLiteral("Lite"));
        // List equality depends on order: the same two records swapped compare unequal.
        QVERIFY((QList<TranscriptionRecord> {record, second}) != (QList<TranscriptionRecord> {second, record}));
    }
};

QUILLVANE_TEST_MAIN(TestModelTypes)
#include "test_model_types.moc"
