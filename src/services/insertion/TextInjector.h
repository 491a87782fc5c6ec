#pragma once

#include "platform/windowsystem/RunningApplication.h"
#include "services/model/TextInjectionMethod.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccessibleTextInsertion;
class Clipboard;
class PasteKeystroke;
class WindowSystem;

// Delivers a finished transcription into the application the user was working in: remembers
// that application when a recording starts; when the text is ready, puts it on the clipboard,
// brings the application back to the front and, half a second later, inserts it there through
// the accessibility interface or the paste keystroke. Reports nothing to its caller; the
// outcome is in its log lines.
//
// Create it owned by a std::shared_ptr: a pending insertion keeps the injector alive until it
// has run.
class TextInjector : public std::enable_shared_from_this<TextInjector>
{
public:
    using CopyCallback = std::function<void()>;

    TextInjector(std::shared_ptr<WindowSystem> windowSystem, std::shared_ptr<Clipboard> clipboard,
        std::shared_ptr<PasteKeystroke> pasteKeystroke, std::shared_ptr<AccessibleTextInsertion> accessibility);
    virtual ~TextInjector();
    TextInjector(const TextInjector &) = delete;
    TextInjector &operator=(const TextInjector &) = delete;

    // Remembers the application in front as the target of the next insertion.
    virtual void rememberTargetApp();
    virtual std::optional<RunningApplication> previousApp() const;
    // Puts `text` on the clipboard, runs `onCopied`, re-activates the remembered application
    // and schedules the insertion 0.5 s later. An empty text changes nothing.
    virtual void insertText(const QString &text, TextInjectionMethod method, CopyCallback onCopied = {});

    // The steps of the delayed insertion. True when the text was inserted into the focused
    // element of the frontmost application.
    bool insertViaAccessibility(const QString &text);
    // Sends the paste shortcut of the frontmost application's window.
    QCoro::Task<> sendPasteKeystroke();

private:
    QCoro::Task<> finishInsertion(TextInjectionMethod method, QString text, quint64 targetGeneration);

    std::shared_ptr<WindowSystem> m_windowSystem;
    std::shared_ptr<Clipboard> m_clipboard;
    std::shared_ptr<PasteKeystroke> m_pasteKeystroke;
    std::shared_ptr<AccessibleTextInsertion> m_accessibility;
    std::optional<RunningApplication> m_previousApp;
    // Counts the targets remembered so far, so that an insertion clears only its own target.
    quint64 m_targetGeneration = 0;
    // Delivers the scheduled steps; they are dropped with the injector.
    QObject m_scheduler;
};
