#pragma once

#include "ModelHub.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

// One download that a FakeModelHub holds: it goes on once, when the hub releases it or its
// token is cancelled, whichever comes first.
class HeldModelDownload : public QObject
{
    Q_OBJECT
public:
    explicit HeldModelDownload(ModelHub::Progress progress, QObject *parent = nullptr)
        : QObject(parent)
        , m_progress(std::move(progress))
    { }

    void reportProgress(double fraction) const
    {
        if (m_progress && !m_gone)
            m_progress(fraction);
    }
    // Lets the download go on; only the first call does anything.
    void letGo()
    {
        if (m_gone)
            return;
        m_gone = true;
        Q_EMIT wentOn();
    }

Q_SIGNALS:
    void wentOn();

private:
    ModelHub::Progress m_progress;
    bool m_gone = false;
};

// A scripted model hub for tests: a download reports the configured progress steps and then
// creates the variant folder with a small file (or fails with the configured text), at once
// or when released.
class FakeModelHub : public QObject, public ModelHub
{
    Q_OBJECT
public:
    QCoro::Task<Result<QString>> downloadVariant(
        ModelHubRequest request, Progress progress, CancellationToken token) override;

    void setProgressSteps(QList<double> steps) { m_steps = std::move(steps); }
    // `systemError` is the error number a failure of the system carries.
    void setFailure(std::optional<QString> reason, int systemError = 0)
    {
        m_failure = std::move(reason);
        m_systemError = systemError;
    }
    // The content of the file the download creates.
    void setContent(QByteArray content) { m_content = std::move(content); }
    // Downloads started from now on wait for release() or their cancellation.
    void hold() { m_held = true; }
    // Lets every held download go on, and downloads started later run at once.
    void release();
    // Reports `fraction` to the progress callback of every download that is held, as a transfer
    // that goes on reports it.
    void reportProgress(double fraction) const;

    const QList<ModelHubRequest> &requests() const { return m_requests; }

Q_SIGNALS:
    // A held download went on: once for each, whether a release or its cancellation let it go.
    void released();

private:
    QList<double> m_steps;
    std::optional<QString> m_failure;
    int m_systemError = 0;
    QByteArray m_content = QByteArrayLiteral("model");
    bool m_held = false;
    QList<QPointer<HeldModelDownload>> m_waiting;
    QList<ModelHubRequest> m_requests;
};
