#pragma once

#include <QUrl>

#include <functional>
#include <memory>

class QObject;

// Hands addresses to the desktop's application for them (a web page to the browser, a mailto:
// address to the mail client, a folder to the file manager), in front of the application's
// floating windows, and tells when there is none.
namespace DesktopOpener {

using NothingOpened = std::function<void()>;

// Makes room in front of the floating windows, then hands `url` to the desktop. When the desktop
// has no application for it, the windows float again and `nothingOpened` runs: at once when no
// launcher is installed, later when the launcher reports that it found nothing to open it with.
// False when that was known at once, and for an invalid `url` (then nothing else happens).
bool open(const QUrl &url, const NothingOpened &nothingOpened);

// While it lives, the application's launches go through xdg-open, whose answer tells whether an
// application was found (Qt's own launch starts it and never learns). A URL handler that a caller
// sets later for a scheme replaces it for that scheme. Its handlers go with it (Qt keeps the
// handler's address, which must not outlive it): the schemes it served, http, https, mailto and
// file, are Qt's own again, whoever set their handler last.
class Launcher
{
public:
    Launcher();
    ~Launcher();
    Launcher(const Launcher &) = delete;
    Launcher &operator=(const Launcher &) = delete;

private:
    std::unique_ptr<QObject> m_handler;
};

} // namespace DesktopOpener
