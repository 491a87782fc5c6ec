#pragma once

#include "Clipboard.h"

#include <atomic>
#include <memory>

// The clipboard through QClipboard. On X11 the application owns the selection and serves it
// to other applications from its event loop; each text it serves counts as a fetch.
class QtClipboard : public Clipboard
{
public:
    void replaceWithText(const QString &text) override;
    bool replaceSelectionWithText(const QString &text) override;
    QString text() const override;
    quint64 fetchCount() const override;

private:
    // Shared with the data handed to QClipboard, which may outlive this object.
    std::shared_ptr<std::atomic<quint64>> m_fetches = std::make_shared<std::atomic<quint64>>(0);
};
