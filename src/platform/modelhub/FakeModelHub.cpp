#include "FakeModelHub.h"

#include "ModelHubPaths.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QPointer>

void FakeModelHub::release()
{
    m_held = false;
    Q_EMIT released();
}

QCoro::Task<Result<QString>> FakeModelHub::downloadVariant(
    ModelHubRequest request, Progress progress, CancellationToken token)
{
    QPointer<FakeModelHub> self(this);
    m_requests.append(request);
    for (const double step : m_steps) {
        if (progress)
            progress(step);
    }
    if (m_held) {
        token.onCancelled(this, [this] { Q_EMIT released(); });
        co_await qCoro(this, &FakeModelHub::released);
    }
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
