#include "TextInjector.h"

#include "platform/accessibility/AccessibleTextInsertion.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "platform/pastekeystroke/PasteKeystroke.h"
#include "platform/tasks/TaskHandle.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QScopeGuard>
#include <QTextBoundaryFinder>

using namespace std::chrono_literals;

namespace {

constexpr Clock::Duration insertionDelay = 500ms;
// How long the next text waits for a paste to fetch the clipboard before it replaces it.
constexpr Clock::Duration fetchTimeout = 2s;
constexpr Clock::Duration fetchPollInterval = 20ms;

// How the user pastes by hand where `shortcut` was meant to paste. Ctrl+V is sent to every window
// the table does not know, terminals among them.
QString manualPasteText(PasteShortcut shortcut)
{
    if (shortcut == PasteShortcut::controlV)
        return QStringLiteral("Ctrl+V (Ctrl+Shift+V in a terminal)");
    return shortcutText(shortcut);
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

TextInjector::TextInjector(std::shared_ptr<WindowSystem> windowSystem, std::shared_ptr<Clipboard> clipboard,
    std::shared_ptr<PasteKeystroke> pasteKeystroke, std::shared_ptr<AccessibleTextInsertion> accessibility)
    : m_windowSystem(std::move(windowSystem))
    , m_clipboard(std::move(clipboard))
    , m_pasteKeystroke(std::move(pasteKeystroke))
    , m_accessibility(std::move(accessibility))
{ }

TextInjector::~TextInjector() = default;

void TextInjector::rememberTargetApp()
{
    // Only one application is active at a time: it is the target unless it is this
    // application; then the frontmost one is taken, which may be this application itself.
    std::optional<RunningApplication> target = m_windowSystem->activeApplication();
    if (!target || target->processId == m_windowSystem->ownProcessId())
        target = m_windowSystem->frontmostApplication();
    m_previousApp = target;
    ++m_targetGeneration;
    const QString name = target && !target->name.isEmpty() ? target->name : QStringLiteral("nil");
    Logger::log(QStringLiteral("[TextInjector] Remembered target app: ") + name);
}

std::optional<RunningApplication> TextInjector::previousApp() const
{
    return m_previousApp;
}

void TextInjector::insertText(const QString &text, TextInjectionMethod method, CopyCallback onCopied)
{
    if (text.isEmpty())
        return;
    m_queue.append({text, method, std::move(onCopied), m_previousApp, m_targetGeneration});
    if (m_inserting)
        return;
    m_inserting = true;
    // The task holds the injector (when shared) until the last queued text is inserted.
    TaskHandle::start([keepAlive = weak_from_this().lock(), alive = std::weak_ptr<void>(m_alive), this](
                          CancellationToken) -> QCoro::Task<> {
        auto queue = insertQueued(keepAlive, alive);
        co_await queue;
    });
}

QCoro::Task<> TextInjector::insertQueued(std::shared_ptr<TextInjector> keepAlive, std::weak_ptr<void> alive)
{
    Q_UNUSED(keepAlive);
    while (!alive.expired() && !m_queue.isEmpty()) {
        try {
            auto insertion = insert(m_queue.takeFirst(), alive);
            co_await insertion;
        } catch (const std::exception &error) {
            Logger::log(QStringLiteral("[TextInjector] ❌ Insertion failed: ") + QString::fromUtf8(error.what()));
        }
    }
    if (!alive.expired())
        m_inserting = false;
}

QCoro::Task<> TextInjector::insert(Insertion insertion, std::weak_ptr<void> alive)
{
    m_clipboard->replaceWithText(insertion.text);
    Logger::log(
        QStringLiteral("[TextInjector] ✅ Text copied to clipboard (%1 chars)").arg(graphemeCount(insertion.text)));
    if (insertion.onCopied)
        insertion.onCopied();
    // Whatever the activation changed only for the insertion is given back on every way out of
    // it, also when the injector went meanwhile or a step failed.
    const auto restoreFocus = qScopeGuard([windowSystem = m_windowSystem] { windowSystem->restoreFocusMode(); });
    if (insertion.target) {
        const QString name = insertion.target->name.isEmpty() ? QStringLiteral("unknown") : insertion.target->name;
        if (m_windowSystem->activate(*insertion.target))
            Logger::log(QStringLiteral("[TextInjector] Re-activated: ") + name);
        else
            Logger::log(
                QStringLiteral("[TextInjector] ⚠️ Could not re-activate: %1 — the text goes to the frontmost app")
                    .arg(name));
    }

    co_await Clock::current().sleep(insertionDelay);
    if (alive.expired())
        co_return;
    // Nothing is sent where the focused element tells that it takes no text: the text could go
    // nowhere there, and a keystroke may still act (a view asked to paste, a page that scrolls).
    const std::optional<RunningApplication> frontmost = m_windowSystem->frontmostApplication();
    if (frontmost && !focusedElementMayTakeText(frontmost->processId)) {
        forgetTargetOf(insertion);
        Logger::log(QStringLiteral("[TextInjector] ⚠️ The frontmost app takes no text here — no keystroke sent"));
        tellUserTextWasNotTaken(frontmost->name);
        co_return;
    }
    const bool inserted
        = insertion.method == TextInjectionMethod::accessibility && insertViaAccessibility(insertion.text);
    const quint64 fetchesBefore = m_clipboard->fetchCount();
    std::optional<SentPaste> sent;
    if (!inserted) {
        auto paste = sendPasteKeystroke(insertion.text);
        sent = co_await paste;
        if (alive.expired())
            co_return;
    }
    forgetTargetOf(insertion);
    if (sent) {
        // The paste worked only if the target fetched the text as it handled the keystroke, into
        // an element that may take it (a browser fetches it even for a page's background).
        auto fetch = awaitFetch(fetchesBefore, alive);
        const bool fetched = co_await fetch;
        if (alive.expired())
            co_return;
        if (!fetched) {
            Logger::log(QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text"));
            tellUserToPaste(sent->targetName, manualPasteText(sent->shortcut));
        } else if (!focusedElementMayTakeText(sent->targetProcessId)) {
            Logger::log(QStringLiteral("[TextInjector] ⚠️ The frontmost app did not take the text"));
            tellUserTextWasNotTaken(sent->targetName);
        } else {
            Logger::log(QStringLiteral("[TextInjector] ✅ %1 sent to frontmost app").arg(shortcutText(sent->shortcut)));
        }
    }
}

void TextInjector::forgetTargetOf(const Insertion &insertion)
{
    // A recording that started meanwhile has remembered a new target: that one stays.
    if (m_targetGeneration == insertion.targetGeneration)
        m_previousApp.reset();
}

QCoro::Task<bool> TextInjector::awaitFetch(quint64 fetchesBefore, std::weak_ptr<void> alive)
{
    // The target fetches the text when it handles the keystroke; until then the clipboard must
    // keep it.
    const qint64 deadline = Clock::current().monotonicMs() + fetchTimeout.count();
    while (m_clipboard->fetchCount() == fetchesBefore) {
        if (Clock::current().monotonicMs() >= deadline)
            co_return false;
        co_await Clock::current().sleep(fetchPollInterval);
        if (alive.expired())
            co_return false;
    }
    co_return true;
}

bool TextInjector::focusedElementMayTakeText(qint64 processId)
{
    return m_accessibility->focusedElementText(processId) != FocusedElementText::takesNoText;
}

bool TextInjector::insertViaAccessibility(const QString &text)
{
    if (!m_pasteKeystroke->canSynthesizeInput()) {
        Logger::log(QStringLiteral("[TextInjector] AX not trusted"));
        return false;
    }
    const std::optional<RunningApplication> frontmost = m_windowSystem->frontmostApplication();
    if (!frontmost)
        return false;
    switch (m_accessibility->insertIntoFocusedElement(frontmost->processId, text)) {
    case AccessibleInsertionResult::inserted:
        Logger::log(QStringLiteral("[TextInjector] ✅ Injected via Accessibility"));
        return true;
    case AccessibleInsertionResult::noFocusedElement:
        Logger::log(QStringLiteral("[TextInjector] Could not get focused element"));
        return false;
    case AccessibleInsertionResult::refused:
        return false;
    }
    return false;
}

QCoro::Task<std::optional<TextInjector::SentPaste>> TextInjector::sendPasteKeystroke(QString text)
{
    const std::optional<RunningApplication> frontmost = m_windowSystem->frontmostApplication();
    const PasteBinding binding
        = frontmost ? pasteBindingFor(frontmost->windowClass, frontmost->instanceName) : pasteBindingFor(QString());
    const QString targetName = frontmost ? frontmost->name : QString();
    const qint64 targetProcessId = frontmost ? frontmost->processId : 0;
    if (!binding.shortcut) {
        // Every keystroke could change the user's text there: the user pastes it.
        const QString name = targetName.isEmpty() ? QStringLiteral("unknown") : targetName;
        Logger::log(
            QStringLiteral("[TextInjector] ⚠️ No safe paste keystroke for %1 — the text stays on the clipboard")
                .arg(name));
        tellUserToPaste(name, binding.manualPaste);
        co_return std::nullopt;
    }
    PasteShortcut shortcut = *binding.shortcut;
    if (binding.source == PasteSource::primarySelection && !m_clipboard->replaceSelectionWithText(text))
        shortcut = PasteShortcut::controlShiftV;
    if (!co_await m_pasteKeystroke->sendPaste(shortcut, binding.keyMatch)) {
        Logger::log(QStringLiteral("[TextInjector] ❌ Failed to create XTest events"));
        tellUserToPaste(targetName, manualPasteText(shortcut));
        co_return std::nullopt;
    }
    co_return SentPaste {shortcut, targetName, targetProcessId};
}

void TextInjector::tellUserToPaste(const QString &targetName, const QString &howToPaste)
{
    if (!m_noticeHandler)
        return;
    if (targetName.isEmpty())
        m_noticeHandler(QStringLiteral("The text is on the clipboard. Paste it with %1.").arg(howToPaste));
    else
        m_noticeHandler(
            QStringLiteral("The text is on the clipboard. Paste it in %1 with %2.").arg(targetName, howToPaste));
}

void TextInjector::tellUserTextWasNotTaken(const QString &targetName)
{
    if (!m_noticeHandler)
        return;
    if (targetName.isEmpty())
        m_noticeHandler(QStringLiteral(
            "The application in front did not take the text. It is on the clipboard: paste it where it can go."));
    else
        m_noticeHandler(QStringLiteral("%1 did not take the text. It is on the clipboard: paste it where it can go.")
                            .arg(targetName));
}

void TextInjector::setNoticeHandler(NoticeHandler handler)
{
    m_noticeHandler = std::move(handler);
}
