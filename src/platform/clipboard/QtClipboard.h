#pragma once

#include "Clipboard.h"

// The clipboard through QClipboard. On X11 the application owns the selection and serves it
// to other applications from its event loop.
class QtClipboard : public Clipboard
{
public:
    void replaceWithText(const QString &text) override;
    QString text() const override;
};
