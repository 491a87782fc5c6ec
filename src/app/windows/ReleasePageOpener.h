#pragma once

class QUrl;

// Opens an update's release page in the browser, in front of the application's floating windows.
// Without a browser, a message above the settings window (or on its own when none is open) names
// the page. False when that was known at once.
bool openReleasePage(const QUrl &url);
