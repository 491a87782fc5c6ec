#include "HistoryExport.h"

#include "SaveLocationDialog.h"
#include "platform/logging/Logger.h"
#include "services/history/HistoryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

HistoryExport::HistoryExport(QString logTag)
    : m_logTag(std::move(logTag))
{ }

HistoryExport::~HistoryExport()
{
    // A dialog closed together with its window never answers; its file goes now.
    for (const QString &file : std::as_const(m_pendingExports))
        QFile::remove(file);
}

void HistoryExport::start(HistoryStore &store, SaveLocationDialog *dialog, QWidget *parent)
{
    const auto exported = store.exportJSON();
    if (!exported)
        return;
    const QString &temporaryFile = *exported;
    if (!dialog) {
        QFile::remove(temporaryFile);
        return;
    }
    m_pendingExports.append(temporaryFile);
    dialog->ask(parent, QFileInfo(temporaryFile).fileName(),
        [this, temporaryFile](std::optional<QString> chosenPath) { finish(temporaryFile, chosenPath); });
}

void HistoryExport::finish(const QString &temporaryFile, const std::optional<QString> &chosenPath)
{
    m_pendingExports.removeOne(temporaryFile);
    bool keepTemporaryFile = false;
    if (chosenPath && !chosenPath->isEmpty()) {
        // Saved over the temporary file itself: that file is the export now.
        keepTemporaryFile = QFileInfo(*chosenPath).canonicalFilePath() == QFileInfo(temporaryFile).canonicalFilePath();
        if (!keepTemporaryFile)
            copyExportFile(temporaryFile, *chosenPath);
    }
    if (!keepTemporaryFile)
        QFile::remove(temporaryFile);
}

// Copies the export to where the user chose, replacing a file that is there (the dialog had the
// user confirm that) in one step, so a failed copy never leaves a half-written file.
void HistoryExport::copyExportFile(const QString &from, const QString &to) const
{
    const QString failed = m_logTag + QStringLiteral(" Export copy failed: ");
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        Logger::log(failed + source.errorString());
        return;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        Logger::log(failed + target.errorString());
        return;
    }
    target.write(source.readAll());
    if (!target.commit())
        Logger::log(failed + target.errorString());
}
