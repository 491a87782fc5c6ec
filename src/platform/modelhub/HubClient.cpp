#include "HubClient.h"

#include "HubTransfer.h"
#include "ModelHubPaths.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using Downloaded = Result<QString>;

bool isSha256(const QString &etag)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(etag).hasMatch();
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

HubTransfer::Remote readMetadata(const QString &path)
{
    QFile file(path);
    HubTransfer::Remote remote;
    if (!file.open(QIODevice::ReadOnly))
        return remote;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    remote.etag = object.value(QStringLiteral("etag")).toString();
    remote.size = object.value(QStringLiteral("size")).toInteger(-1);
    return remote;
}

void writeMetadata(const QString &path, const QUrl &url, const HubTransfer::Remote &remote)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QJsonDocument(QJsonObject {{QStringLiteral("url"), url.toString()},
                                 {QStringLiteral("etag"), remote.etag}, {QStringLiteral("size"), remote.size}})
                   .toJson(QJsonDocument::Compact));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool renamePath(const QString &from, const QString &to, QString *reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *reason = systemError(errno);
    return false;
}

} // namespace

HubClient::HubClient(QObject *parent)
    : QObject(parent)
    , m_endpoint(defaultEndpoint())
{ }

QString HubClient::defaultEndpoint()
{
    QString endpoint = qEnvironmentVariable("HF_ENDPOINT");
    if (endpoint.trimmed().isEmpty())
        endpoint = QStringLiteral("https://huggingface.co");
    while (endpoint.endsWith(QLatin1Char('/')))
        endpoint.chop(1);
    return endpoint.trimmed();
}

void HubClient::setEndpoint(const QString &endpoint)
{
    m_endpoint = endpoint;
    while (m_endpoint.endsWith(QLatin1Char('/')))
        m_endpoint.chop(1);
}

QUrl HubClient::resolveUrl(const QString &endpoint, const ModelHubRequest &request)
{
    QStringList parts;
    for (const QString &part : request.repository.split(QLatin1Char('/'))
            + QStringList {QStringLiteral("resolve"), request.revision, request.fileName})
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return QUrl(endpoint + QLatin1Char('/') + parts.join(QLatin1Char('/')));
}

QCoro::Task<Result<QString>> HubClient::downloadVariant(
    ModelHubRequest request, Progress progress, CancellationToken token)
{
    const QString bookkeeping = ModelHubPaths::bookkeepingFolder(request.location, request.variantFolderName);
    Result<QString> result = co_await download(request, std::move(progress), token);
    if (!result.ok()) {
        // Nothing of a failed download is kept: the next load starts afresh.
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(bookkeeping).constData(), ignored);
    }
    co_return result;
}

QCoro::Task<Result<QString>> HubClient::download(ModelHubRequest request, Progress progress, CancellationToken token)
{
    QPointer<HubClient> self(this);
    try {
        const QString bookkeeping = ModelHubPaths::bookkeepingFolder(request.location, request.variantFolderName);
        const QString partialPath = ModelHubPaths::partialFile(request);
        const QString metadataPath = ModelHubPaths::metadataFile(request);
        const QString variantFolder = ModelHubPaths::variantFolder(request);
        const QUrl url = resolveUrl(m_endpoint, request);

        std::error_code created;
        std::filesystem::create_directories(QFile::encodeName(bookkeeping).constData(), created);
        if (created)
            co_return Downloaded::failure(QStringLiteral("Cannot create the download folder %1: %2")
                                              .arg(bookkeeping, QString::fromLocal8Bit(created.message().c_str())));

        QFile partial(partialPath);
        if (!partial.open(QIODevice::ReadWrite | QIODevice::Append))
            co_return Downloaded::failure(
                QStringLiteral("Cannot write %1: %2").arg(partialPath, partial.errorString()));

        HubTransfer::Remote known = readMetadata(metadataPath);
        if (known.etag.isEmpty() && partial.size() > 0)
            partial.resize(0); // a partial file nobody can vouch for
        int resumes = 0;
        qint64 before = partial.size();
        for (;;) {
            HubTransfer transfer(m_network, partial, url, request.fileName, m_timeout, token, progress);
            transfer.start(known);
            co_await qCoro(&transfer, &HubTransfer::done);
            if (!self)
                co_return Downloaded::failure(
                    QStringLiteral("The download of %1 was cancelled.").arg(request.fileName));
            if (!transfer.remote().etag.isEmpty() || transfer.remote().size >= 0) {
                known = transfer.remote();
                writeMetadata(metadataPath, url, known);
            }
            if (transfer.outcome() == HubTransfer::Outcome::complete)
                break;
            if (transfer.outcome() == HubTransfer::Outcome::failed)
                co_return Downloaded::failure(transfer.error());
            // Interrupted: resume while each try brings more of the file.
            const bool progressed = partial.size() > before;
            before = partial.size();
            if (token.isCancelled())
                co_return Downloaded::failure(
                    QStringLiteral("The download of %1 was cancelled.").arg(request.fileName));
            if (++resumes > m_maximumResumes || (!progressed && resumes > 1))
                co_return Downloaded::failure(QStringLiteral(
                    "The download of %1 is incomplete: the connection broke off after %2 bytes (network error).")
                                                  .arg(request.fileName)
                                                  .arg(partial.size()));
        }
        partial.close();

        const qint64 received = QFileInfo(partialPath).size();
        if (known.size >= 0 && received != known.size) {
            QFile::remove(partialPath);
            co_return Downloaded::failure(QStringLiteral("The download of %1 is incomplete: received %2 of %3 bytes.")
                                              .arg(request.fileName)
                                              .arg(received)
                                              .arg(known.size));
        }
        if (isSha256(known.etag)) {
            const QString expected = known.etag.toLower();
            const QString actual = co_await QtConcurrent::run([partialPath] { return fileSha256(partialPath); });
            if (token.isCancelled())
                co_return Downloaded::failure(
                    QStringLiteral("The download of %1 was cancelled.").arg(request.fileName));
            if (actual != expected) {
                QFile::remove(partialPath);
                QFile::remove(metadataPath);
                co_return Downloaded::failure(QStringLiteral(
                    "The download of %1 is incomplete or damaged: its SHA-256 checksum %2 does not match %3.")
                                                  .arg(request.fileName, actual, expected));
            }
        }

        // Stage the variant folder beside the partial file, then make it appear in one rename.
        const QString staging = bookkeeping + QStringLiteral("/staging");
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(staging).constData(), ignored);
        QString reason;
        if (!QDir().mkpath(staging))
            co_return Downloaded::failure(
                QStringLiteral("The downloaded file couldn’t be moved into %1: cannot create %2.")
                    .arg(variantFolder, staging));
        if (!renamePath(partialPath, staging + QLatin1Char('/') + request.fileName, &reason)
            || !renamePath(staging, variantFolder, &reason))
            co_return Downloaded::failure(
                QStringLiteral("The downloaded file couldn’t be moved into %1: %2").arg(variantFolder, reason));
        std::filesystem::remove_all(QFile::encodeName(bookkeeping).constData(), ignored);
        if (progress)
            progress(1.0);
        co_return variantFolder;
    } catch (const std::exception &error) {
        co_return Downloaded::failure(QStringLiteral("The download of %1 failed: %2")
                                          .arg(request.fileName, QString::fromLocal8Bit(error.what())));
    }
}
