// quillvane-make-test-model SHAPE OUTPUT [SEED]
// Writes a random-weight Whisper model in whisper.cpp's ggml layout.
#include "RandomWhisperModel.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    // A shape is parsed only when both SHAPE and OUTPUT are present; with fewer arguments there is
    // no shape, so the usage text is printed.
    const auto shape = arguments.size() >= 3 ? RandomWhisperModel::shapeFromName(arguments.at(1)) : std::nullopt;
    bool seedOk = true;
    const quint32 seed = arguments.size() >= 4 ? arguments.at(3).toUInt(&seedOk) : 1;
    // A seed that is not an unsigned integer, or an extra argument, also prints usage and exits 2;
    // a failed write exits 1.
    if (!shape || !seedOk || arguments.size() > 4) {
        err << "usage: quillvane-make-test-model {" << RandomWhisperModel::shapeNames().join(QLatin1Char('|'))
            << "} OUTPUT [SEED]\n";
        return 2;
    }
    QString error;
    if (!RandomWhisperModel::write(arguments.at(2), *shape, seed, &error)) {
        err << "cannot write " << arguments.at(2) << ": " << error << "\n";
        return 1;
    }
    return 0;
}
