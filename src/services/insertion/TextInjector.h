#pragma once

#include "platform/pastekeystroke/PasteShortcut.h"
#include "platform/windowsystem/RunningApplication.h"
#include "services/model/TextInjectionMethod.h"

#include <QCoroTask>
#include <QList>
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
// the accessibility interface or the paste keystroke. Where the focused element in front tells
// that it takes no text, nothing is sent there. Reports nothing to its caller; the outcome is in
// its log lines, and whenever the target did not take the text, the user is told that it is on the
// clipboard (and how to paste it, where a paste there can work).
//
// Insertions run one after another, each with the clipboard to itself: a text that arrives
// while another is being inserted waits until the earlier paste has fetched its text (or a
// short time limit has passed), so that no text is lost or pasted twice.
//
// Create it owned by a std::shared_ptr: a pending insertion keeps the injector alive until it
// has run.
class TextInjector : public std::enable_shared_from_this<TextInjector>
{
public:
    using CopyCallback = std::function<void()>;
    using NoticeHandler = std::function<void(const QString &message)>;

    TextInjector(std::shared_ptr<WindowSystem> windowSystem, std::shared_ptr<Clipboard> clipboard,
        std::shared_ptr<PasteKeystroke> pasteKeystroke, std::shared_ptr<AccessibleTextInsertion> accessibility);
    virtual ~TextInjector();
    TextInjector(const TextInjector &) = delete;
    TextInjector &operator=(const TextInjector &) = delete;

    // Remembers the application in front as the target of the next insertion.
    virtual void rememberTargetApp();
    virtual std::optional<RunningApplication> previousApp() const;
    // Puts `text` on the clipboard, runs `onCopied`, re-activates the remembered application
    // and schedules the insertion 0.5 s later; when another insertion is still running, all of
    // this happens once that one is done. An empty text changes nothing.
    virtual void insertText(const QString &text, TextInjectionMethod method, CopyCallback onCopied = {});

    // Receives what the user must be told: where a text is that did not reach its target.
    void setNoticeHandler(NoticeHandler handler);

    // The steps of the delayed insertion. True when the text was inserted into the focused
    // element of the frontmost application.
    bool insertViaAccessibility(const QString &text);
    // A paste keystroke sent, and the name (empty when unknown) and process of the application it
    // went to.
    struct SentPaste
    {
        PasteShortcut shortcut;
        QString targetName;
        qint64 targetProcessId = 0;
    };
    // Sends the paste shortcut of the frontmost application's window (after putting `text` on
    // the primary selection for a terminal that pastes that). Nothing when no keystroke was sent:
    // the key events could not be made, or no keystroke pastes into that window safely; the user
    // is told how to paste then.
    QCoro::Task<std::optional<SentPaste>> sendPasteKeystroke(QString text);

private:
    struct Insertion
    {
        QString text;
        TextInjectionMethod method;
        CopyCallback onCopied;
        // The target remembered when the text arrived, and which remembering that was.
        std::optional<RunningApplication> target;
        quint64 targetGeneration = 0;
    };

    QCoro::Task<> insertQueued(std::shared_ptr<TextInjector> keepAlive, std::weak_ptr<void> alive);
    QCoro::Task<> insert(Insertion insertion, std::weak_ptr<void> alive);
    // True once the clipboard's text was fetched; false when nobody fetched it in time.
    QCoro::Task<bool> awaitFetch(quint64 fetchesBefore, std::weak_ptr<void> alive);
    // False where the focused element of the application with `processId` tells that it takes no
    // text; true also where it tells nothing.
    bool focusedElementMayTakeText(qint64 processId);
    // Clears the remembered target, unless a newer recording has remembered its own since.
    void forgetTargetOf(const Insertion &insertion);
    // For a target where a paste by hand can work: how to paste it there.
    void tellUserToPaste(const QString &targetName, const QString &howToPaste);
    // For a target whose focused element takes no text: the text is on the clipboard for elsewhere.
    void tellUserTextWasNotTaken(const QString &targetName);

    std::shared_ptr<WindowSystem> m_windowSystem;
    std::shared_ptr<Clipboard> m_clipboard;
    std::shared_ptr<PasteKeystroke> m_pasteKeystroke;
    std::shared_ptr<AccessibleTextInsertion> m_accessibility;
    NoticeHandler m_noticeHandler;
    std::optional<RunningApplication> m_previousApp;
    // Counts the targets remembered so far, so that an insertion clears only its own target.
    quint64 m_targetGeneration = 0;
    // The texts waiting for their turn, and whether an insertion is running.
    QList<Insertion> m_queue;
    bool m_inserting = false;
    // Expires with the injector, for a running insertion to notice.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
