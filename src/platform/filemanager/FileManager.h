#pragma once

#include <QString>

// Shows files to the user in the desktop's file manager.
class FileManager
{
public:
    virtual ~FileManager() = default;

    // Opens a file manager window on the folder of `path` with `path` selected. Returns at once;
    // failures are not reported.
    virtual void revealItem(const QString &path) = 0;
};
