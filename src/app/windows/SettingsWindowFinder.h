#pragma once

#include <QList>

class AppNotifier;
class QWidget;

// The application's open top-level windows (dialogs and tool windows included, menus and
// tooltips not), in the order the window system lists them.
QList<QWidget *> applicationWindows();

// The first of `windows` whose title contains "Settings" (case-sensitive) or whose window id
// is exactly "settings"; the title is tested first. nullptr when none matches.
QWidget *findSettingsWindow(const QList<QWidget *> &windows);

// Brings the settings window forward at the floating level, or, when none is open, asks for
// one through `notifier`.
void showSettingsWindow(AppNotifier &notifier, const QList<QWidget *> &windows = applicationWindows());
