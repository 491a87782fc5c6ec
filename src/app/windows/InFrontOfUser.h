#pragma once

class QWidget;

// Whether `view` is where the user is now: shown, in the active window or in a dialog of it.
bool isInFrontOfUser(const QWidget *view);
