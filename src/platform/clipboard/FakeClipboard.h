#pragma once

#include "Clipboard.h"

#include <QStringList>

// A clipboard in memory. `content` starts as whatever a test puts there; every replacement is
// recorded. `fetch` plays an application that pastes the text.
class FakeClipboard : public Clipboard
{
public:
    void replaceWithText(const QString &text) override
    {
        content = text;
        replacements.append(text);
    }
    bool replaceSelectionWithText(const QString &text) override
    {
        if (!hasSelection)
            return false;
        selection = text;
        return true;
    }
    QString text() const override { return content; }
    quint64 fetchCount() const override { return fetches; }

    QString fetch()
    {
        ++fetches;
        return content;
    }

    QString content;
    QString selection;
    bool hasSelection = true;
    QStringList replacements;
    quint64 fetches = 0;
};
