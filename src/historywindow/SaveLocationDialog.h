#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asks the user where to save a file, without blocking.
class SaveLocationDialog
{
public:
    using Completion = std::function<void(std::optional<QString> chosenPath)>;

    virtual ~SaveLocationDialog() = default;

    // Presents the question over `parent`, suggesting `suggestedName`, for JSON files only.
    // Calls `done` once, on the main thread, with the chosen path (the user has agreed to
    // replace a file already there), or with nothing when the user cancelled. When `parent` is
    // destroyed first, `done` is not called.
    virtual void ask(QWidget *parent, const QString &suggestedName, Completion done) = 0;
};
