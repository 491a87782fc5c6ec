// Adds one large record after another to the history and prints "saved N" after each save,
// until it is killed. The history file is found through the inherited XDG_DATA_HOME.
#include "services/history/HistoryStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    HistoryStore store;
    const QString filler(4000, QLatin1Char('x'));
    for (qint64 i = 0;; ++i) {
        store.addRecord(TranscriptionRecord::make(QString::number(i) + QLatin1Char(' ') + filler, Language::english,
            QDateTime::currentDateTimeUtc(), 1.5, QStringLiteral("Standard")));
        std::printf("saved %lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}
