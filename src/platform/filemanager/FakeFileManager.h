#pragma once

#include "FileManager.h"

#include <QStringList>

class FakeFileManager : public FileManager
{
public:
    void revealItem(const QString &path, std::function<void()> nothingOpened) override
    {
        revealed << path;
        if (!opens && nothingOpened)
            nothingOpened();
    }

    QStringList revealed;
    bool opens = true;
};
