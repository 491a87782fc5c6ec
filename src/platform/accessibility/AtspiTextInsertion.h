#pragma once

#include "AccessibleTextInsertion.h"

// Text insertion over AT-SPI (libatspi): finds the target's application on the accessibility
// bus by its process id, searches its showing windows for the element with the focused state,
// and inserts through that element's EditableText interface, after deleting its selection when
// there is one, at its caret otherwise. The same search tells whether the focused element takes
// text, by its states before its interfaces: it does not when it is read-only, or a text view, a
// web page's document or a control without the editable state, and nothing is inserted there.
// The calls are synchronous D-Bus calls with a short time-out each, and the search visits a
// bounded number of elements, so a hung or huge application cannot freeze the caller for long.
//
// The bus is connected on first use; when it cannot be reached, every insertion reports that
// there is no focused element. This process's own elements are never looked up over the bus
// (a synchronous call to ourselves would wait on our own blocked main thread).
class AtspiTextInsertion : public AccessibleTextInsertion
{
public:
    AccessibleInsertionResult insertIntoFocusedElement(qint64 processId, const QString &text) override;
    FocusedElementText focusedElementText(qint64 processId) override;
};
