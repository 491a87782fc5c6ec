#pragma once

#include "SaveLocationDialog.h"

// The desktop's save dialog (QFileDialog), window-modal over its parent, opening in the
// user's documents (or home).
class FileSaveLocationDialog : public SaveLocationDialog
{
public:
    void ask(QWidget *parent, const QString &suggestedName, Completion done) override;
};
