#pragma once

#include "ModelHub.h"

#include <QList>
#include <QObject>

#include <optional>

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
    void hold() { m_held = true; }
    void release();

    const QList<ModelHubRequest> &requests() const { return m_requests; }

Q_SIGNALS:
    void released();

private:
    QList<double> m_steps;
    std::optional<QString> m_failure;
    int m_systemError = 0;
    QByteArray m_content = QByteArrayLiteral("model");
    bool m_held = false;
    QList<ModelHubRequest> m_requests;
};
