/*
 * Tests SpeechPresence on sample buffers. silenceWhatIsNoAudio zeroes each 320-sample stretch
 * holding a value no microphone produces (NaN, infinity, anything above largestAudioSample) and
 * returns how many stretches it silenced. mayHoldSpeech then tells whether anything sound-like is
 * left.
 */
#include "TestMain.h"

#include "platform/speech/SpeechPresence.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

// What reaches the speech engine of a recording's samples: what no microphone gives is silence,
// and only the stretches that hold it.
class TestSpeechPresence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samplesThatAreNoAudioSilenceTheirStretchOnly_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<qsizetype>("at");
        // The 20 ms stretches silenced, as [first sample, end); empty when nothing is.
        QTest::addColumn<qsizetype>("silencedFrom");
        QTest::addColumn<qsizetype>("silencedTo");
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        constexpr float infinity = std::numeric_limits<float>::infinity();
        // Sample 400 lies in the stretch [320, 640), so only that stretch is zeroed.
        QTest::newRow("NaN") << nan << qsizetype(400) << qsizetype(320) << qsizetype(640);
        // 1010 samples end in a short stretch [960, 1010) of 50 samples, which is silenced like a
        // full one.
        QTest::newRow("-infinity in the short last stretch")
            << -infinity << qsizetype(1000) << qsizetype(960) << qsizetype(1010);
        QTest::newRow("far beyond full scale") << 1e6f << qsizetype(0) << qsizetype(0) << qsizetype(320);
        // nextafter gives the smallest float above the largest allowed sample, so it is the first
        // value rejected.
        QTest::newRow("just beyond the largest sample") << std::nextafter(SpeechPresence::largestAudioSample, infinity)
                                                        << qsizetype(700) << qsizetype(640) << qsizetype(960);
        // -3.6 is within range and left alone, as is largestAudioSample itself.
        QTest::newRow("a sound server's amplification") << -3.6f << qsizetype(700) << qsizetype(0) << qsizetype(0);
        QTest::newRow("the largest sample")
            << SpeechPresence::largestAudioSample << qsizetype(700) << qsizetype(0) << qsizetype(0);
    }
    void samplesThatAreNoAudioSilenceTheirStretchOnly()
    {
        QFETCH(float, value);
        QFETCH(qsizetype, at);
        QFETCH(qsizetype, silencedFrom);
        QFETCH(qsizetype, silencedTo);
        std::vector<float> samples(1010, 0.5f);
        samples[size_t(at)] = value;
        std::vector<float> expected = samples;
        std::fill(expected.begin() + silencedFrom, expected.begin() + silencedTo, 0.0f);

        // One bad sample silences exactly one stretch, or none when the value is allowed.
        QCOMPARE(SpeechPresence::silenceWhatIsNoAudio(samples), silencedTo > silencedFrom ? 1 : 0);
        QCOMPARE(samples, expected);
        QVERIFY(SpeechPresence::mayHoldSpeech(samples));
    }

    // Random bytes read as samples, as a damaged recording holds them: nothing of it is sound.
    void randomBytesAreSilence()
    {
        std::vector<float> samples(16000);
        // A fixed seed keeps the buffer the same on every run.
        std::mt19937 random(9);
        std::uniform_int_distribution<quint32> bits;
        for (float &sample : samples)
            sample = std::bit_cast<float>(bits(random));
        // 16000 samples make 50 stretches of 320, and the test expects every one of them silenced.
        QCOMPARE(SpeechPresence::silenceWhatIsNoAudio(samples), 50);
        // With everything zeroed, nothing may hold speech.
        QVERIFY(!SpeechPresence::mayHoldSpeech(samples));
    }
};

QUILLVANE_TEST_MAIN(TestSpeechPresence)
#include "test_speech_presence.moc"
