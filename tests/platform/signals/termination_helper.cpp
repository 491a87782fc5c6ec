// Runs an event loop the way the application does: the first termination signal ends the loop,
// then the process stays on as one whose exit hangs, saying so on standard output.
#include "platform/signals/TerminationSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &application, [](int signalNumber) {
        std::printf("received %d\n", signalNumber);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    terminationSignals.runEventLoop();
    std::printf("past the event loop\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
