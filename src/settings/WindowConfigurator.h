#pragma once

#include <QWidget>

// An invisible child that restyles the window holding it: the settings window floats above
// ordinary windows.
class WindowConfigurator : public QWidget
{
    Q_OBJECT
public:
    // Restyles the window of `parent` at once when `parent` is already in a window that is not
    // shown yet (changing a shown X11 window's flags unmaps and maps it again), and otherwise
    // from the event loop, once.
    explicit WindowConfigurator(QWidget *parent);

    // Puts the window that holds `view` at the floating level; nothing without a window.
    static void configureHostingWindow(QWidget *view);
};
