#pragma once

#include "AccessibleTextInsertion.h"

#include <QList>
#include <QPair>

// Answers every insertion with `result`, every question about the focused element with
// `focusedText`, and records the insertions and the questions (by process id) it was asked.
class FakeAccessibleTextInsertion : public AccessibleTextInsertion
{
public:
    AccessibleInsertionResult insertIntoFocusedElement(qint64 processId, const QString &text) override
    {
        calls.append({processId, text});
        return result;
    }
    FocusedElementText focusedElementText(qint64 processId) override
    {
        focusedTextQueries.append(processId);
        return focusedText;
    }

    AccessibleInsertionResult result = AccessibleInsertionResult::inserted;
    FocusedElementText focusedText = FocusedElementText::unknown;
    QList<QPair<qint64, QString>> calls;
    QList<qint64> focusedTextQueries;
};
