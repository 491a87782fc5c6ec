#pragma once

#include "Clipboard.h"

#include <QStringList>

// A clipboard in memory. `content` starts as whatever a test puts there; every replacement is
// recorded.
class FakeClipboard : public Clipboard
{
public:
    void replaceWithText(const QString &text) override
    {
        content = text;
        replacements.append(text);
    }
    QString text() const override { return content; }

    QString content;
    QStringList replacements;
};
