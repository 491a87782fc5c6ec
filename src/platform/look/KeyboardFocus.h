#pragma once

#include <QObject>

class QWidget;

// Tells whether the focus of a widget came from the keyboard (Tab, Shift+Tab, a mnemonic or
// shortcut) rather than from a click or from the program, so that the mark of the focus shows
// only when the user moves it with keys: focus that moves for a keyboard reason while a key is
// handled (Tab; Space on a button that then goes away). A Tab that leaves the focus where it is
// (the window's one stop) counts as well. A window losing and regaining activation keeps what
// its focus came from; a click on the focused widget turns its focus into a pointer's focus.
// Focus that a click or the program gives also turns off the style's own focus frames in that
// window until the next key.
class KeyboardFocus : public QObject
{
    Q_OBJECT
public:
    // The one tracker: it watches the focus of every widget of the application from its first
    // use on, and lives as long as the application.
    static KeyboardFocus *instance();

    // Whether focus that moved for `reason` moved by a key.
    static bool isKeyboardReason(Qt::FocusReason reason);
    // Whether `widget` has the focus and got it by a key.
    static bool cameFromKeyboard(const QWidget *widget);

Q_SIGNALS:
    // `widget` gained or lost the focus, or its focus stopped being the keyboard's.
    void changed(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardFocus() = default;
    void setFromKeyboard(QWidget *widget, bool fromKeyboard);
    void noteKey();

    // Whether a key was pressed or released in this pass of the event loop: Qt also moves the
    // focus "by Tab" when the program hides or disables the focused widget, which no key did.
    bool m_keyInThisPass = false;
};
