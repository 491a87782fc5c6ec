#include "KeyboardFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

// The widget's own record of whether its focus came from the keyboard.
constexpr const char *fromKeyboardProperty = "focusFromKeyboard";

// Focus that leaves or returns with its window (activation, a popup opening or closing) keeps
// what it came from.
bool followsWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

KeyboardFocus *KeyboardFocus::instance()
{
    static KeyboardFocus *tracker = [] {
        auto *created = new KeyboardFocus;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return tracker;
}

bool KeyboardFocus::isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool KeyboardFocus::cameFromKeyboard(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->property(fromKeyboardProperty).toBool();
}

void KeyboardFocus::setFromKeyboard(QWidget *widget, bool fromKeyboard)
{
    if (widget->property(fromKeyboardProperty).toBool() != fromKeyboard)
        widget->setProperty(fromKeyboardProperty, fromKeyboard);
}

void KeyboardFocus::noteKey()
{
    if (m_keyInThisPass)
        return;
    m_keyInThisPass = true;
    // Over once the events of this pass of the event loop are handled.
    QTimer::singleShot(0, this, [this] { m_keyInThisPass = false; });
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (!followsWindow(reason)) {
            const bool fromKeyboard = event->type() == QEvent::FocusIn && isKeyboardReason(reason) && m_keyInThisPass;
            setFromKeyboard(widget, fromKeyboard);
            // The styles draw their own focus frames once a window has seen a Tab, and Qt never
            // takes that back: focus given by a click or the program clears it again.
            if (event->type() == QEvent::FocusIn && !fromKeyboard)
                widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        }
        Q_EMIT changed(widget);
        break;
    }
    case QEvent::KeyRelease:
        noteKey();
        break;
    case QEvent::KeyPress: {
        noteKey();
        // Tab where the focus has nowhere else to go (a window with one stop) leaves it in
        // place, without a focus event: the key still shows where the focus is.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            && widget == QApplication::focusWidget() && !cameFromKeyboard(widget)) {
            setFromKeyboard(widget, true);
            Q_EMIT changed(widget);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        QWidget *focused = QApplication::focusWidget();
        if (cameFromKeyboard(focused) && (focused == widget || focused->isAncestorOf(widget))) {
            setFromKeyboard(focused, false);
            focused->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
            Q_EMIT changed(focused);
        }
        break;
    }
    default:
        break;
    }
    return false;
}
