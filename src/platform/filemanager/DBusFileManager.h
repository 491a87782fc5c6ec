#pragma once

#include "FileManager.h"

// The freedesktop file manager interface (org.freedesktop.FileManager1 ShowItems on the session
// bus); where no file manager answers, the folder is opened with the desktop's default handler.
class DBusFileManager : public FileManager
{
public:
    void revealItem(const QString &path, std::function<void()> nothingOpened) override;
};
