#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void QtClipboard::replaceWithText(const QString &text)
{
    if (!qGuiApp)
        return;
    // New mime data holding only the text replaces every earlier format.
    auto *data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString QtClipboard::text() const
{
    return qGuiApp ? QGuiApplication::clipboard()->text(QClipboard::Clipboard) : QString();
}
