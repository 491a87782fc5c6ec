#pragma once

#include <QFile>
#include <QString>

// The text of the file at `path` as UTF-8; empty while the file cannot be read (not written yet).
inline QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
