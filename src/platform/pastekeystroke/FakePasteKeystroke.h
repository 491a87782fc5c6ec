#pragma once

#include "PasteKeystroke.h"

#include <QList>

#include <functional>

// Records the shortcuts it is asked to send; `onPaste` lets a test see the moment of the paste.
class FakePasteKeystroke : public PasteKeystroke
{
public:
    bool canSynthesizeInput() const override { return available; }
    QCoro::Task<bool> sendPaste(PasteShortcut shortcut, PasteKeyMatch keyMatch) override
    {
        if (!succeeds)
            co_return false;
        sent.append(shortcut);
        keyMatches.append(keyMatch);
        if (onPaste)
            onPaste(shortcut);
        co_return true;
    }

    bool available = true;
    bool succeeds = true;
    QList<PasteShortcut> sent;
    QList<PasteKeyMatch> keyMatches;
    std::function<void(PasteShortcut)> onPaste;
};
