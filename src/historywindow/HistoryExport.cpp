#include "HistoryExport.h"

#include "SaveLocationDialog.h"
#include "app/AppState.h"
#include "platform/files/DurableFile.h"
#include "platform/logging/Logger.h"
#include "services/history/HistoryStore.h"

#include <QFile>
#include <QFileInfo>

HistoryExport::HistoryExport(QString logTag, AppState &appState)
    : m_logTag(std::move(logTag))
    , m_appState(appState)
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
    QFile source(from);
    Status copied = Status::success();
    if (!source.open(QIODevice::ReadOnly)) {
        copied = Status::failure(source.errorString());
    } else {
        const QByteArray data = source.readAll();
        copied = source.error() == QFileDevice::NoError ? DurableFile::write(to, data, 0600)
                                                        : Status::failure(source.errorString());
    }
    if (copied)
        return;
    Logger::log(m_logTag + QStringLiteral(" Export copy failed: ") + copied.error());
    m_appState.setLastError(QStringLiteral("The history export could not be saved: ") + copied.error());
    m_appState.setShowError(true);
}
