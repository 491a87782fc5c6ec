/*
 * Records each revealed path in order and never calls the nothingOpened callback.
 */
#pragma once

#include "FileManager.h"

#include <QStringList>

class FakeFileManager : public FileManager
{
public:
    void revealItem(const QString &path, std::function<void()>) override { revealed << path; }

    QStringList revealed;
};
