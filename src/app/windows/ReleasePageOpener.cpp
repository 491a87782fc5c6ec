#include "ReleasePageOpener.h"

#include "NothingOpenedMessage.h"
#include "SettingsWindowFinder.h"
#include "platform/floating/DesktopOpener.h"

#include <QUrl>

bool openReleasePage(const QUrl &url)
{
    return DesktopOpener::open(url, [url] {
        // The update's answer has closed with the click: the message stands above the window it
        // came from.
        NothingOpenedMessage::showNoBrowser(
            findSettingsWindow(applicationWindows()), url, QStringLiteral("Release Page"));
    });
}
