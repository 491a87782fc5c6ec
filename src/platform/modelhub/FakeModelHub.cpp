/*
 * Scripts downloads for tests: each request is recorded, the configured progress steps are
 * reported, and the file is written into the variant folder. While held, a download parks in
 * m_waiting as a HeldModelDownload until release() or its token lets it go. Progress can then be
 * fed to it through reportProgress().
 */
#include "FakeModelHub.h"

#include "ModelHubPaths.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>

void FakeModelHub::release()
{
    m_held = false;
    // Taken first: a download that goes on may start another one.
    const QList<QPointer<HeldModelDownload>> waiting = std::exchange(m_waiting, {});
    for (const QPointer<HeldModelDownload> &download : waiting) {
        if (download)
            download->letGo();
    }
}

void FakeModelHub::reportProgress(double fraction) const
{
    // Iterates over a copy, so a callback that changes m_waiting cannot disturb the loop.
    const QList<QPointer<HeldModelDownload>> waiting = m_waiting;
    for (const QPointer<HeldModelDownload> &download : waiting) {
        if (download)
            download->reportProgress(fraction);
    }
}

QCoro::Task<Result<QString>> FakeModelHub::downloadVariant(
    ModelHubRequest request, Progress progress, CancellationToken token)
{
    // Tells the code after the co_await whether the hub was destroyed during the wait.
    QPointer<FakeModelHub> self(this);
    m_requests.append(request);
    for (const double step : m_steps) {
        if (progress)
            progress(step);
    }
    if (m_held) {
        // Owned by the hub, not by this frame: the wait's queued resumption runs on it.
        QPointer<HeldModelDownload> held = new HeldModelDownload(progress, this);
        m_waiting.append(held);
        connect(held, &HeldModelDownload::wentOn, this, &FakeModelHub::released);
        token.onCancelled(held, [held] {
            if (held)
                held->letGo();
        });
        co_await qCoro(held.data(), &HeldModelDownload::wentOn);
        // m_waiting and the held object belong to the hub, so they are touched only while it
        // lives.
        if (self) {
            m_waiting.removeAll(held);
            if (held)
                held->deleteLater();
        }
    }
    // This check also runs after a release, so a download that was cancelled while held still
    // fails.
    if (!self || token.isCancelled())
        co_return Result<QString>::failure(QStringLiteral("The download was cancelled."));
    if (m_failure)
        co_return Result<QString>::failure(*m_failure, m_systemError);
    const QString folder = ModelHubPaths::variantFolder(request);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + request.fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(m_content);
    co_return folder;
}
