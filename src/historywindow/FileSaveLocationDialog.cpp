/*
 * Opens a save dialog for JSON files and reports the choice once, from its finished signal: the
 * chosen path, or nullopt on cancel or an empty selection. The dialog deletes itself when closed.
 */
#include "FileSaveLocationDialog.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFileDialog>

namespace {

// The user's documents, or the home folder where there are none; never the folder the
// application happened to be started from.
QString startFolder()
{
    const QString documents = Paths::documentsFolder();
    // Falls back to home when the documents path is empty or the folder does not exist.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

void FileSaveLocationDialog::ask(QWidget *parent, const QString &suggestedName, Completion done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    // A name typed without a suffix gets ".json" appended.
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(startFolder());
    dialog->selectFile(suggestedName);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty())
            done(chosen.first());
        else
            done(std::nullopt);
    });
    // open() shows the dialog window-modal and returns at once, so ask never waits for the user.
    dialog->open();
}
