#pragma once

#include "AccessibleTextInsertion.h"

#include <QList>
#include <QPair>

// Answers every insertion with `result` and records what it was asked.
class FakeAccessibleTextInsertion : public AccessibleTextInsertion
{
public:
    AccessibleInsertionResult insertIntoFocusedElement(qint64 processId, const QString &text) override
    {
        calls.append({processId, text});
        return result;
    }

    AccessibleInsertionResult result = AccessibleInsertionResult::inserted;
    QList<QPair<qint64, QString>> calls;
};
