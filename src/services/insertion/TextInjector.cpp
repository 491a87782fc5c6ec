#include "TextInjector.h"

#include "platform/accessibility/AccessibleTextInsertion.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "platform/pastekeystroke/PasteKeystroke.h"
#include "platform/tasks/TaskHandle.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QTextBoundaryFinder>

using namespace std::chrono_literals;

namespace {

constexpr Clock::Duration insertionDelay = 500ms;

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
    m_clipboard->replaceWithText(text);
    Logger::log(QStringLiteral("[TextInjector] ✅ Text copied to clipboard (%1 chars)").arg(graphemeCount(text)));
    if (onCopied)
        onCopied();
    if (m_previousApp) {
        m_windowSystem->activate(*m_previousApp);
        const QString name = m_previousApp->name.isEmpty() ? QStringLiteral("unknown") : m_previousApp->name;
        Logger::log(QStringLiteral("[TextInjector] Re-activated: ") + name);
    }
    // The step holds the injector (when shared) and the text until it has run.
    const std::weak_ptr<TextInjector> weak = weak_from_this();
    std::shared_ptr<TextInjector> keepAlive = weak.lock();
    const quint64 generation = m_targetGeneration;
    Clock::current().schedule(insertionDelay, &m_scheduler, [this, keepAlive, method, text, generation] {
        TaskHandle::start([this, keepAlive, method, text, generation](CancellationToken) -> QCoro::Task<> {
            auto insertion = finishInsertion(method, text, generation);
            co_await insertion;
        });
    });
}

QCoro::Task<> TextInjector::finishInsertion(TextInjectionMethod method, QString text, quint64 targetGeneration)
{
    try {
        const bool inserted = method == TextInjectionMethod::accessibility && insertViaAccessibility(text);
        if (!inserted)
            co_await sendPasteKeystroke();
        // A recording that started meanwhile has remembered a new target: that one stays.
        if (m_targetGeneration == targetGeneration)
            m_previousApp.reset();
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("[TextInjector] ❌ Insertion failed: ") + QString::fromUtf8(error.what()));
    }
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

QCoro::Task<> TextInjector::sendPasteKeystroke()
{
    const std::optional<RunningApplication> frontmost = m_windowSystem->frontmostApplication();
    const PasteShortcut shortcut = pasteShortcutFor(frontmost ? frontmost->windowClass : QString());
    if (!co_await m_pasteKeystroke->sendPaste(shortcut)) {
        Logger::log(QStringLiteral("[TextInjector] ❌ Failed to create XTest events"));
        co_return;
    }
    Logger::log(QStringLiteral("[TextInjector] ✅ %1 sent to frontmost app").arg(shortcutText(shortcut)));
}
