#pragma once

class QWidget;

// The application's windows that float above ordinary ones (settings, history and the dialogs at
// their level) make room for a window of another application that the user opens from them — a
// browser, a mail client, a file manager, a settings tool — so that it comes up in front of them
// instead of beneath. Each floats again once the user comes back to it.
namespace FloatingWindows {

// Every shown floating window of the application gives up its place above ordinary windows until
// the user comes back to it from elsewhere, it is brought to the front, or it is shown anew. The
// overlay, which never takes the focus, keeps floating. Call right before handing something to
// another application.
void makeRoomForAnotherApplication();

// Puts `window` back above ordinary windows when it made room for another application.
void floatAgain(QWidget *window);

// Puts every window that made room back above ordinary windows: nothing was opened after all, or
// the user opened one of the application's own windows, which then comes up in front of them.
void floatAllAgain();

// Whether `window` is above ordinary windows now: it floats and has not made room.
bool keepsAbove(const QWidget *window);

} // namespace FloatingWindows
