#pragma once

// While an instance lives, a call of exit() from anywhere in the process ends it at once with the
// status given, without running the destructors of static objects. Qt's X11 plugin calls exit(1)
// when the connection to the X server breaks (a logout without a session manager, an X crash):
// no aboutToQuit, no signal. Worker threads may then still be inside the speech engine, and the
// exit-time destructors would take its static state away under them. Whatever must outlive such
// an end is on disk before it can come.
//
// exit() runs its handlers and the destructors of static objects in the reverse order of their
// registration: the statics that a library makes later (the speech engine's, while it loads a
// model or sets up a pass) would go before the guard's turn. Whoever makes such statics calls
// renew() afterwards.
//
// One instance, in main(), made after the application object; main() returning ends it first,
// so the ordinary exit stays as it was.
class ExitGuard
{
public:
    ExitGuard();
    ~ExitGuard();

    // Takes the guard's turn again, before the statics made since. Does nothing while no guard
    // lives. Safe on any thread.
    static void renew();
    ExitGuard(const ExitGuard &) = delete;
    ExitGuard &operator=(const ExitGuard &) = delete;
};
