/*
 * Checks the pure functions behind the tray menu's text and enabled state, each fed a
 * TrayMenuInputs value with no menu involved. Rows are built from a ready-engine base with
 * readyWith and altered one field at a time with the helper named with. The tests fix the status
 * precedence (recording, then loading, then transcribing, then the engine state), when the
 * English-only warning appears, when the record item is enabled, the language titles and how the
 * load fraction becomes a percentage.
 */
#include "TestMain.h"

#include "app/traymenu/TrayMenuStatus.h"

// Registering the struct as a metatype lets it be used as a QTest data column.
Q_DECLARE_METATYPE(TrayMenuInputs)

namespace {

TrayMenuInputs readyWith(WhisperModelSize size, Language language = Language::english)
{
    TrayMenuInputs inputs;
    inputs.hasEngine = true;
    inputs.engineReady = true;
    inputs.currentModelSize = size;
    inputs.selectedLanguage = language;
    return inputs;
}

// The inputs are taken by value, so a shared base such as ready is left untouched and can be
// reused across rows.
template<typename Change> TrayMenuInputs with(TrayMenuInputs inputs, Change change)
{
    change(inputs);
    return inputs;
}

} // namespace

class TestTrayMenuStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusPrecedence_data()
    {
        QTest::addColumn<TrayMenuInputs>("inputs");
        QTest::addColumn<QString>("text");
        const TrayMenuInputs ready = readyWith(WhisperModelSize::small);
        QTest::newRow("recording beats loading")
            << with(ready, [](auto &i) { i.isRecording = i.isModelLoading = i.isTranscribing = true; })
            << "Recording...";
        QTest::newRow("loading beats transcribing") << with(ready, [](auto &i) {
            i.isModelLoading = i.isTranscribing = true;
            // 0.4299 becomes 42, not 43: the percentage is truncated, not rounded.
            i.loadProgress = 0.4299;
        }) << "Loading model — 42%";
        // Without an engine the progress is not read, so 0.9 still shows as 0%.
        QTest::newRow("loading without engine") << with(TrayMenuInputs {}, [](auto &i) {
            i.isModelLoading = true;
            i.loadProgress = 0.9;
        }) << "Loading model — 0%";
        QTest::newRow("loading complete") << with(ready, [](auto &i) {
            i.isModelLoading = true;
            i.loadProgress = 1.0;
        }) << "Loading model — 100%";
        QTest::newRow("transcribing") << with(ready, [](auto &i) { i.isTranscribing = true; }) << "Transcribing...";
        QTest::newRow("no engine") << TrayMenuInputs {} << "No model loaded";
        QTest::newRow("engine not ready") << with(ready, [](auto &i) { i.engineReady = false; }) << "No model loaded";
        // The small model is shown under the name "Standard".
        QTest::newRow("ready") << ready << "Ready — Standard";
        QTest::newRow("ready express") << readyWith(WhisperModelSize::distilLargeV3) << "Ready — Express";
    }
    void statusPrecedence()
    {
        QFETCH(TrayMenuInputs, inputs);
        QTEST(trayStatusLine(inputs).text, "text");
    }

    void englishOnlyWarning_data()
    {
        QTest::addColumn<TrayMenuInputs>("inputs");
        QTest::addColumn<bool>("shown");
        // In these rows the warning appears only with a ready engine that has the Express model
        // loaded and a non-English language selected; a ready largeTurbo model with French shows
        // none.
        QTest::newRow("express, french") << readyWith(WhisperModelSize::distilLargeV3, Language::french) << true;
        QTest::newRow("express, english") << readyWith(WhisperModelSize::distilLargeV3) << false;
        QTest::newRow("express not ready") << with(
            readyWith(WhisperModelSize::distilLargeV3, Language::french), [](auto &i) { i.engineReady = false; })
                                           << false;
        QTest::newRow("no engine") << with(readyWith(WhisperModelSize::distilLargeV3, Language::french), [](auto &i) {
            i.hasEngine = false;
        }) << false;
        QTest::newRow("turbo, french") << readyWith(WhisperModelSize::largeTurbo, Language::french) << false;
    }
    void englishOnlyWarning()
    {
        QFETCH(TrayMenuInputs, inputs);
        QTEST(showsEnglishOnlyWarning(inputs), "shown");
    }

    void recordItemAndTitles()
    {
        const TrayMenuInputs ready = readyWith(WhisperModelSize::small);
        QVERIFY(recordItemEnabled(ready));
        // Default inputs, with no engine and nothing running, leave the record item enabled.
        QVERIFY(recordItemEnabled(TrayMenuInputs {}));
        QVERIFY(!recordItemEnabled(with(ready, [](auto &i) { i.isTranscribing = true; })));
        QVERIFY(!recordItemEnabled(with(ready, [](auto &i) { i.isModelLoading = true; })));
        QCOMPARE(languageTitle(Language::french), QStringLiteral("🇫🇷  Français"));
        // 0.57 cannot be held exactly in a double: 0.57 × 100 evaluates to 56.99999999999999,
        // which truncates to 56.
        QCOMPARE(loadPercentage(0.57), 56); // truncated, as the fraction is stored
        QCOMPARE(loadPercentage(0.5), 50);
    }
};

QUILLVANE_TEST_MAIN(TestTrayMenuStatus)
#include "test_tray_menu_status.moc"
