// Keeps a stopped recording for the next launch, as the stop of a dictation does: the recording
// at the first argument, in German, stopped at the second (seconds since the epoch), for the
// record whose id is the third. The folder of the kept copies is found through the inherited
// XDG_DATA_HOME. Exits with 0 once the copy and its note are in place.
#include "services/audio/KeptRecordings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: recording_keeper RECORDING STOPPED_AT RECORD_ID\n");
        return 2;
    }
    const Status kept = KeptRecordings::keep(arguments.at(1), Language::german,
        QDateTime::fromSecsSinceEpoch(arguments.at(2).toLongLong(), Qt::UTC), QUuid::fromString(arguments.at(3)));
    if (!kept) {
        std::fprintf(stderr, "%s\n", qPrintable(kept.error()));
        return 1;
    }
    return 0;
}
