// A second process for the single-instance test. Usage: singleinstance_helper FOLDER.
// Claims the instance in FOLDER. When it is first it prints "first", then "reopen" for every
// request, and runs until killed. Otherwise it prints "second", asks the running instance to
// reopen, prints "reopened" or "no answer" and exits with 0 or 2.
#include "platform/singleinstance/LocalSocketSingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 1;
    LocalSocketSingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.claim()) {
        say("second");
        const bool answered = instance.requestReopen();
        say(answered ? "reopened" : "no answer");
        return answered ? 0 : 2;
    }
    QObject::connect(&instance, &SingleInstance::reopenRequested, [] { say("reopen"); });
    say("first");
    return QCoreApplication::exec();
}
