#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Plain text that counts how often it is read: Qt reads it to answer another application's
// request for the selection.
class FetchCountingText : public QMimeData
{
public:
    FetchCountingText(const QString &text, std::shared_ptr<std::atomic<quint64>> fetches)
        : m_fetches(std::move(fetches))
    {
        setText(text);
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        ++*m_fetches;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<std::atomic<quint64>> m_fetches;
};

} // namespace

void QtClipboard::replaceWithText(const QString &text)
{
    if (!qGuiApp)
        return;
    // New mime data holding only the text replaces every earlier format.
    QGuiApplication::clipboard()->setMimeData(new FetchCountingText(text, m_fetches), QClipboard::Clipboard);
}

bool QtClipboard::replaceSelectionWithText(const QString &text)
{
    if (!qGuiApp || !QGuiApplication::clipboard()->supportsSelection())
        return false;
    QGuiApplication::clipboard()->setMimeData(new FetchCountingText(text, m_fetches), QClipboard::Selection);
    return true;
}

QString QtClipboard::text() const
{
    return qGuiApp ? QGuiApplication::clipboard()->text(QClipboard::Clipboard) : QString();
}

quint64 QtClipboard::fetchCount() const
{
    return *m_fetches;
}
