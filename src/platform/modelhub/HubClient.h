#pragma once

#include "ModelHub.h"
#include "platform/clock/Clock.h"

#include <QNetworkAccessManager>
#include <QObject>

// Downloads model files from the Hugging Face hub (or a mirror named by HF_ENDPOINT, as the
// hub's own tools do) at `{endpoint}/{repository}/resolve/{revision}/{file}`.
//
// The partial file and its metadata (URL, ETag, size, the SHA-256s named for it) stay in the
// variant's bookkeeping folder until the file is installed; the metadata is written before
// each body, so a download that ends in any way (the network, a full disk, a cancel, a quit)
// leaves a partial file that the next one resumes. The rest is asked for with Range and
// If-Range, and only from the version of the file the partial file was begun with: a response
// that names another version, or none, starts it again from zero, and so does a file that only
// a weak ETag names (HubTransfer). Partial files
// are discarded when the server disproves them (another version or size, a 416 beyond the
// file) or the finished file fails its checks. The finished file is checked against the size
// and every SHA-256 that the hub named for its bytes (the ETag of LFS files; a chunked body
// that ended properly stands in for both), then by the request's own check, flushed to disk
// and only then moved into the variant folder with its install record (InstallRecord), which
// appears by one atomic rename: an existing variant folder always holds a whole file. The
// network's read buffer is bounded, so a fast mirror costs no more memory than a slow one.
class HubClient : public QObject, public ModelHub
{
    Q_OBJECT
public:
    explicit HubClient(QObject *parent = nullptr);

    QCoro::Task<Result<QString>> downloadVariant(
        ModelHubRequest request, Progress progress, CancellationToken token) override;

    // HF_ENDPOINT when set, else the public hub; without a trailing slash.
    static QString defaultEndpoint();
    QString endpoint() const { return m_endpoint; }
    void setEndpoint(const QString &endpoint);

    // A transfer that receives nothing for this long has stalled: it is resumed like a break.
    void setInactivityTimeout(Clock::Duration timeout) { m_timeout = timeout; }
    // A transfer that breaks off or stalls is resumed for as long as the tries bring data; this
    // many tries in a row without new data end the download as a network error.
    void setMaximumResumes(int resumes) { m_maximumResumes = resumes; }

    static QUrl resolveUrl(const QString &endpoint, const ModelHubRequest &request);

private:
    QCoro::Task<Result<QString>> download(ModelHubRequest request, Progress progress, CancellationToken token);

    QNetworkAccessManager m_network;
    QString m_endpoint;
    Clock::Duration m_timeout = std::chrono::seconds(30);
    int m_maximumResumes = 5;
};
