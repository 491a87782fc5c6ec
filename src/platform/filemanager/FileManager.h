#pragma once

#include <QString>

#include <functional>

// Shows files to the user in the desktop's file manager.
class FileManager
{
public:
    virtual ~FileManager() = default;

    // Opens a file manager window on the folder of `path` with `path` selected. Returns at once;
    // `nothingOpened` runs, possibly later, when the desktop has nothing to show it with.
    virtual void revealItem(const QString &path, std::function<void()> nothingOpened) = 0;
};
