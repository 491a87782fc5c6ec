#include "QtKeyMonitor.h"

#include "platform/keygrab/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <optional>

namespace {

std::optional<KeyChord> chordOf(const QKeyEvent &event)
{
    const auto keyCode = KeyCodes::fromKeyEvent(event);
    if (!keyCode)
        return std::nullopt;
    return KeyChord {*keyCode, KeyCodes::fromQtModifiers(event.modifiers())};
}

class KeyDownFilter : public QObject, public KeyMonitor::Registration
{
public:
    explicit KeyDownFilter(KeyMonitorHandlers handlers)
        : m_handlers(std::move(handlers))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const auto chord = chordOf(*key);
        if (!chord)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // A press that will be consumed must not trigger a window's shortcut (a QAction)
            // first: claim it as a plain key press, which then comes back as KeyPress.
            if (m_handlers.wouldConsume && m_handlers.wouldConsume(*chord)) {
                key->accept();
                return true;
            }
            return false;
        }
        // A press not consumed here travels on (window, focus widget, its parents) and passes this
        // filter at each step; matching has no side effect then, so it answers the same each time.
        return m_handlers.keyDown && m_handlers.keyDown(*chord);
    }

private:
    KeyMonitorHandlers m_handlers;
};

} // namespace

std::unique_ptr<KeyMonitor::Registration> QtKeyMonitor::addKeyDownMonitor(KeyMonitorHandlers handlers)
{
    if (!QCoreApplication::instance())
        return nullptr;
    return std::make_unique<KeyDownFilter>(std::move(handlers));
}
