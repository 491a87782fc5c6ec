#include "TestMain.h"

class TestAudioRecorderSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsTheMicrophone() { QUILLVANE_REQUIRE(SessionFeature::soundServer); }
};

QUILLVANE_TEST_MAIN(TestAudioRecorderSession)
#include "test_audio_recorder_session.moc"
