// bench_model_file_check [RUNS]
// Times the check that every model file passes before whisper.cpp reads it, on a file of the
// large-v3 layout (3.1 GB, written sparse: headers only, the tensor data a hole) and on the
// tiny one. Prints the median of RUNS checks (default 20) in milliseconds, and for the tiny
// file what the check against its install record costs at a launch: nothing but a stat while
// the file is unchanged, one SHA-256 of the whole file once its time has changed.
#include "RandomWhisperModel.h"
#include "platform/modelhub/InstallRecord.h"
#include "platform/speech/WhisperModelFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

double medianCheckMilliseconds(const QString &path, int runs)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Status checked = WhisperModelFile::check(path);
        times << timer.nsecsElapsed() / 1e6;
        if (!checked) {
            std::fprintf(stderr, "check failed: %s\n", qPrintable(checked.error()));
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

double verifyMilliseconds(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const Status verified = InstallRecord::verify(path);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (!verified)
        std::fprintf(stderr, "verification failed: %s\n", qPrintable(verified.error()));
    return elapsed;
}

// The launch-time check against the install record: unchanged, then touched (read whole once,
// after which the record takes the new time).
void printInstallRecordCost(const QString &path)
{
    if (!InstallRecord::write(path, InstallRecord::sha256(path)))
        return;
    const double unchanged = verifyMilliseconds(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime))
        return;
    file.close();
    const double touched = verifyMilliseconds(path);
    const double again = verifyMilliseconds(path);
    std::printf("%-18s install record: unchanged %.3f ms, touched %.1f ms (whole file hashed), next launch %.3f ms\n",
        "tiny", unchanged, touched, again);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir dir;

    RandomWhisperModel::HyperParameters largeV3;
    largeV3.vocabulary = 51866;
    largeV3.mels = 128;
    largeV3.audioState = largeV3.textState = 1280;
    largeV3.audioHeads = largeV3.textHeads = 20;
    largeV3.audioLayers = largeV3.textLayers = 32;

    struct Case
    {
        const char *name;
        RandomWhisperModel::Options options;
    };
    RandomWhisperModel::Options large;
    large.hyperParameters = largeV3;
    large.withoutWeights = true;
    RandomWhisperModel::Options tiny;
    tiny.shape = RandomWhisperModel::Shape::tiny;
    for (const Case &c : {Case {"large-v3 (sparse)", large}, Case {"tiny", tiny}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).section(QLatin1Char(' '), 0, 0));
        QString error;
        if (!RandomWhisperModel::write(path, c.options, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", c.name, qPrintable(error));
            return 1;
        }
        std::printf("%-18s %8.1f MB  check median %.2f ms over %d runs\n", c.name, QFileInfo(path).size() / 1e6,
            medianCheckMilliseconds(path, runs), runs);
        std::fflush(stdout);
        if (c.options.shape == RandomWhisperModel::Shape::tiny && !c.options.withoutWeights)
            printInstallRecordCost(path);
    }
    return 0;
}
