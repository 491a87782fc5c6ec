#include "HubClient.h"

#include "HubTransfer.h"
#include "InstallRecord.h"
#include "ModelHubPaths.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Downloaded = Result<QString>;

HubTransfer::Remote readMetadata(const QString &path)
{
    QFile file(path);
    HubTransfer::Remote remote;
    if (!file.open(QIODevice::ReadOnly))
        return remote;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    remote.etag = object.value(QStringLiteral("etag")).toString();
    remote.size = object.value(QStringLiteral("size")).toInteger(-1);
    remote.entityTag = object.value(QStringLiteral("entityTag")).toString().toLatin1();
    const QJsonValue sha256s = object.value(QStringLiteral("sha256"));
    if (sha256s.isArray()) {
        for (const QJsonValue &sha256 : sha256s.toArray()) {
            if (HubTransfer::isSha256(sha256.toString()))
                remote.sha256s.append(sha256.toString().toLower());
        }
    } else if (HubTransfer::isSha256(remote.etag)) {
        remote.sha256s.append(remote.etag.toLower()); // written before the list was kept
    }
    return remote;
}

// Rewritten before each body is written to the partial file, so that whatever ends the process
// (a quit, a logout, a crash) leaves a partial file that the next download can resume.
void writeMetadata(const QString &path, const QUrl &url, const HubTransfer::Remote &remote)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(QJsonDocument(
        QJsonObject {{QStringLiteral("url"), url.toString()}, {QStringLiteral("etag"), remote.etag},
            {QStringLiteral("size"), remote.size}, {QStringLiteral("entityTag"), QString::fromLatin1(remote.entityTag)},
            {QStringLiteral("sha256"), QJsonArray::fromStringList(remote.sha256s)}})
                   .toJson(QJsonDocument::Compact));
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool renamePath(const QString &from, const QString &to, QString *reason, int *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = errno;
    *reason = systemError(*error);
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
    // Awaited as a named task: GCC 12 destroys the argument temporaries of a call inside a
    // co_await expression twice.
    auto downloading = download(request, progress, token);
    Result<QString> result = co_await downloading;
    // A download that broke off (the network, a full disk, a cancel, a quit) keeps what arrived:
    // the next download resumes it. A download without any data, or whose data no strong
    // validator vouches for (which the next one would not resume), leaves nothing behind; one
    // that the server or the checks proved wrong was discarded already.
    if (!result.ok()
        && (QFileInfo(ModelHubPaths::partialFile(request)).size() <= 0
            || readMetadata(ModelHubPaths::metadataFile(request)).etag.isEmpty())) {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(bookkeeping).constData(), ignored);
    }
    co_return result;
}

namespace {

bool syncToDisk(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// What is known of a finished transfer that could show the file is whole: its size and every
// SHA-256 named for its bytes.
struct Evidence
{
    HubTransfer::Remote remote;
    bool chunkedBodyEnded = false;
    QString actualSha256;
};

// Installs the partial file only when it is known to be whole: its size or SHA-256 verified,
// or a chunked body that ended properly; and when it passes the request's check. The variant
// folder then appears in one rename. The texts name the file, never a path or a byte count:
// the engine chooses its message by words in them.
Result<QString> installVariant(const ModelHubRequest &request, const Evidence &evidence)
{
    const QString bookkeeping = ModelHubPaths::bookkeepingFolder(request.location, request.variantFolderName);
    const QString partialPath = ModelHubPaths::partialFile(request);
    const QString variantFolder = ModelHubPaths::variantFolder(request);
    const qint64 received = QFileInfo(partialPath).size();
    const bool sizeKnown = evidence.remote.size >= 0;
    const bool checksumKnown = !evidence.remote.sha256s.isEmpty();
    if (sizeKnown && received != evidence.remote.size)
        return Downloaded::failure(
            QStringLiteral("The download of %1 is incomplete: fewer bytes arrived than the server announced.")
                .arg(request.fileName));
    for (const QString &sha256 : evidence.remote.sha256s) {
        if (evidence.actualSha256 != sha256)
            return Downloaded::failure(QStringLiteral("The download of %1 is incomplete or damaged: its SHA-256 "
                                                      "checksum does not match the one the server named. It was "
                                                      "discarded; the next download starts afresh.")
                                           .arg(request.fileName));
    }
    if (!sizeKnown && !checksumKnown && !evidence.chunkedBodyEnded)
        return Downloaded::failure(QStringLiteral("The download of %1 is incomplete: the server sent neither its "
                                                  "length nor a checksum, and the connection ended.")
                                       .arg(request.fileName));
    if (request.checkFile) {
        const Status checked = request.checkFile(partialPath);
        if (!checked)
            return Downloaded::failure(
                QStringLiteral("The download of %1 is incomplete: %2").arg(request.fileName, checked.error()));
    }
    if (!syncToDisk(partialPath)) {
        const int error = errno;
        return Downloaded::failure(
            QStringLiteral("Cannot save the download of %1: %2").arg(request.fileName, systemError(error)), error);
    }

    // Stage the variant folder beside the partial file, then make it appear in one rename.
    const QString staging = bookkeeping + QStringLiteral("/staging");
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(staging).constData(), ignored);
    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(staging).constData(), created);
    if (created)
        return Downloaded::failure(QStringLiteral("The downloaded file couldn’t be moved into %1: cannot create %2.")
                                       .arg(variantFolder, staging),
            created.value());
    QString reason;
    int error = 0;
    const QString stagedFile = staging + QLatin1Char('/') + request.fileName;
    if (!renamePath(partialPath, stagedFile, &reason, &error))
        return Downloaded::failure(
            QStringLiteral("The downloaded file couldn’t be moved into %1: %2").arg(variantFolder, reason), error);
    // Installed with its hash, so that a later load can tell whether it changed. Without the
    // record (it could not be written) later loads check the file's structure only.
    InstallRecord::write(stagedFile, evidence.actualSha256);
    if (!renamePath(staging, variantFolder, &reason, &error))
        return Downloaded::failure(
            QStringLiteral("The downloaded file couldn’t be moved into %1: %2").arg(variantFolder, reason), error);
    syncToDisk(request.location);
    std::filesystem::remove_all(QFile::encodeName(bookkeeping).constData(), ignored);
    return variantFolder;
}

Downloaded cancelled(const ModelHubRequest &request)
{
    return Downloaded::failure(QStringLiteral("The download of %1 was cancelled.").arg(request.fileName));
}

} // namespace

QCoro::Task<Result<QString>> HubClient::download(ModelHubRequest request, Progress progress, CancellationToken token)
{
    QPointer<HubClient> self(this);
    const QString bookkeeping = ModelHubPaths::bookkeepingFolder(request.location, request.variantFolderName);
    const QString partialPath = ModelHubPaths::partialFile(request);
    const QString metadataPath = ModelHubPaths::metadataFile(request);
    const QUrl url = resolveUrl(m_endpoint, request);

    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(bookkeeping).constData(), created);
    if (created)
        co_return Downloaded::failure(
            QStringLiteral("Cannot save the download of %1: %2").arg(request.fileName, systemError(created.value())),
            created.value());

    // Opened here rather than by QFile, whose failure keeps only a text.
    const int descriptor
        = ::open(QFile::encodeName(partialPath).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    auto partial = std::make_unique<QFile>();
    if (descriptor < 0
        || !partial->open(descriptor, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
            QFileDevice::AutoCloseHandle)) {
        const int error = descriptor < 0 ? errno : EIO;
        if (descriptor >= 0)
            ::close(descriptor);
        co_return Downloaded::failure(
            QStringLiteral("Cannot save the download of %1: %2").arg(request.fileName, systemError(error)), error);
    }

    HubTransfer::Remote known = readMetadata(metadataPath);
    if (known.etag.isEmpty() && partial->size() > 0)
        partial->resize(0); // a partial file nobody can vouch for
    // A transfer that breaks off or stalls is resumed for as long as the tries bring data.
    int triesWithoutData = 0;
    qint64 before = partial->size();
    bool chunkedBodyEnded = false;
    for (;;) {
        auto transfer
            = std::make_unique<HubTransfer>(m_network, *partial, url, request.fileName, m_timeout, token, progress);
        HubTransfer *running = transfer.get();
        connect(running, &HubTransfer::bodyStarting, running,
            [running, metadataPath, url] { writeMetadata(metadataPath, url, running->remote()); });
        transfer->start(known);
        co_await qCoro(transfer.get(), &HubTransfer::done);
        if (!self)
            co_return cancelled(request);
        if (transfer->remoteKnown())
            known = transfer->remote();
        if (transfer->outcome() == HubTransfer::Outcome::complete) {
            chunkedBodyEnded = transfer->chunkedBodyEnded();
            break;
        }
        if (transfer->outcome() == HubTransfer::Outcome::failed)
            co_return Downloaded::failure(transfer->error(), transfer->systemError());
        if (token.isCancelled())
            co_return cancelled(request);
        triesWithoutData = partial->size() > before ? 0 : triesWithoutData + 1;
        before = partial->size();
        if (triesWithoutData > m_maximumResumes)
            co_return Downloaded::failure(
                QStringLiteral("The download of %1 stopped: the connection broke off or stalled again and again "
                               "without bringing more of the file (network error). %2")
                    .arg(request.fileName, transfer->error())
                    .trimmed());
    }
    partial->close();

    Evidence evidence {known, chunkedBodyEnded, {}};
    // Hashed also when the hub named no SHA-256: the install records it.
    QFuture<QString> hashing
        = QtConcurrent::run([partialPath, token] { return InstallRecord::sha256(partialPath, token); });
    evidence.actualSha256 = co_await hashing;
    if (token.isCancelled())
        co_return cancelled(request);
    // Checked and installed on a worker: the check reads the file's headers.
    QFuture<Result<QString>> installing = QtConcurrent::run(&installVariant, request, evidence);
    Result<QString> installed = co_await installing;
    if (installed.ok()) {
        if (progress)
            progress(1.0);
    } else {
        // Proven wrong (its size, its checksum, the request's check) or impossible to verify:
        // nothing of it is worth resuming.
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(bookkeeping).constData(), ignored);
    }
    co_return installed;
}
