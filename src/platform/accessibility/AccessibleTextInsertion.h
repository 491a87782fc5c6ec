#pragma once

#include <QString>
#include <QtGlobal>

// What became of an attempt to put text into an application's focused element.
enum class AccessibleInsertionResult {
    inserted,
    // The application or its focused element could not be found (no accessibility bus, the
    // application is not on it, or nothing in it has the focus).
    noFocusedElement,
    // The focused element exists but did not take the text (not editable, or it refused).
    refused,
};

// Whether an application's focused element takes text, as far as it tells.
enum class FocusedElementText {
    // No focused element could be read, or it does not tell (a terminal, a widget that draws its
    // own text).
    unknown,
    // It holds editable text.
    takesText,
    // A page, a read-only view or a control (a button, a link) that holds no editable text: a
    // paste there inserts nothing, even where the application fetches the clipboard for it.
    takesNoText,
};

// Inserts text through the desktop's accessibility interface: into the focused element of the
// application with the given process id, replacing its selection or at its caret.
class AccessibleTextInsertion
{
public:
    virtual ~AccessibleTextInsertion() = default;
    virtual AccessibleInsertionResult insertIntoFocusedElement(qint64 processId, const QString &text) = 0;
    // What the focused element of the application with the given process id takes.
    virtual FocusedElementText focusedElementText(qint64 processId) = 0;
};
