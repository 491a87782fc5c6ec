#pragma once

#include <QObject>

// Keeps the application to one running process per user. At start the process calls
// `claim()`: the first process gets true and from then on receives `reopenRequested()`
// whenever another launch asks it to come forward; a later process gets false, calls
// `requestReopen()` and exits.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when this process is the one running instance (it stays so until destroyed).
    virtual bool claim() = 0;

    // Asks the running instance to reopen. True when it confirmed the request.
    virtual bool requestReopen() = 0;

Q_SIGNALS:
    void reopenRequested();
};
