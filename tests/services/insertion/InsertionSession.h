#pragma once

#include "platform/accessibility/AtspiTextInsertion.h"
#include "platform/clipboard/QtClipboard.h"
#include "platform/logging/Logger.h"
#include "platform/pastekeystroke/XTestPasteKeystroke.h"
#include "platform/windowsystem/X11WindowSystem.h"
#include "services/insertion/TextInjector.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

// An injector on the real X11, clipboard, XTEST and AT-SPI backends.
inline std::shared_ptr<TextInjector> makeSessionInjector(
    std::chrono::milliseconds releaseTimeout = std::chrono::milliseconds(1000))
{
    auto clipboard = std::make_shared<QtClipboard>();
    return std::make_shared<TextInjector>(std::make_shared<X11WindowSystem>(), clipboard,
        std::make_shared<XTestPasteKeystroke>(clipboard, releaseTimeout), std::make_shared<AtspiTextInsertion>());
}

inline quint32 activeWindowId()
{
    const auto active = X11WindowSystem().activeApplication();
    return active ? active->windowId : 0;
}

// Log lines written while it exists.
class LogRecorder
{
public:
    LogRecorder()
        : m_capture([this](const QString &line) { lines << line; })
    { }
    QStringList lines;

private:
    Logger::Capture m_capture;
};

// A plain window of the test process, to put in front of the target.
class OtherWindow : public QWidget
{
public:
    OtherWindow()
    {
        setWindowTitle(QStringLiteral("Other Window"));
        resize(300, 150);
    }
    // Shows the window and waits until the window manager has made it active.
    bool bringToFront()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        X11WindowSystem().activate(RunningApplication {static_cast<quint32>(winId()), 0, {}, {}});
        return QTest::qWaitFor([this] { return activeWindowId() == winId(); }, 10000);
    }
};

// A dictation about to be inserted: an injector that has remembered the active window as its
// target, logging to `log`, and `other`, a window of this process to put in front of the target
// (as the user's click on the overlay or the tray would).
class PendingInsertion
{
public:
    explicit PendingInsertion(std::chrono::milliseconds releaseTimeout = std::chrono::milliseconds(1000))
        : injector(makeSessionInjector(releaseTimeout))
    {
        injector->rememberTargetApp();
    }

    LogRecorder log;
    std::shared_ptr<TextInjector> injector;
    OtherWindow other;
};
