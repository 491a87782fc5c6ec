/*
 * Records what an installed model file was and later checks it against that record. The record
 * holds a stat of the file's size and its nanosecond modification time, plus its SHA-256, stored
 * as compact JSON at the record path beside the file. write takes the stamp and passes the JSON to
 * replaceFile, which writes a sibling .new file, syncs it, and renames it over the record. verify
 * reads the record back. A matching stamp ends the check after one stat; only a differing stamp
 * makes verify hash the whole file through sha256.
 */
#include "InstallRecord.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes read per step while hashing, so a cancel is noticed at most one 4 MiB chunk later.
constexpr qint64 hashChunk = 4 * 1024 * 1024;

struct Stamp
{
    qint64 size = -1;
    qint64 modifiedNs = -1;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

std::optional<Stamp> stampOf(const QString &file)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are folded into one count; for example, 2 s and 5 ns give
    // 2000000005.
    return Stamp {qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Replaces `path` by `bytes` in one rename, so a reader sees the old or the new content.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString temporary = path + QStringLiteral(".new");
    const QByteArray native = QFile::encodeName(temporary);
    const int descriptor = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = descriptor >= 0 && ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size()
        && ::fsync(descriptor) == 0;
    // Taken before close, which may change errno; it is the reason reported when open, write or
    // fsync failed.
    const int failure = errno;
    if (descriptor >= 0)
        written = ::close(descriptor) == 0 && written;
    // On any failure the .new file is removed, so the existing record stays exactly as it was.
    if (!written || std::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = systemError(written ? errno : failure);
        ::unlink(native.constData());
        return false;
    }
    return true;
}

} // namespace

QString InstallRecord::path(const QString &file)
{
    return file + QStringLiteral(".installed.json");
}

QString InstallRecord::sha256(const QString &path, const CancellationToken &token)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(hashChunk, Qt::Uninitialized);
    for (;;) {
        if (token.isCancelled())
            return {};
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool InstallRecord::write(const QString &file, const QString &sha256, QString *error)
{
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    // Only the file's name is stored, not its folder.
    const QJsonObject record {{QStringLiteral("file"), QFileInfo(file).fileName()}, {QStringLiteral("sha256"), sha256},
        {QStringLiteral("size"), stamp->size}, {QStringLiteral("modifiedNs"), stamp->modifiedNs}};
    return replaceFile(path(file), QJsonDocument(record).toJson(QJsonDocument::Compact), error);
}

Status InstallRecord::verify(const QString &file, const CancellationToken &token)
{
    QFile recordFile(path(file));
    // Without a record there is nothing to compare with, so the file is accepted as it is.
    if (!recordFile.open(QIODevice::ReadOnly))
        return Status::success();
    const QJsonObject record = QJsonDocument::fromJson(recordFile.readAll()).object();
    const QString installedSha256 = record.value(QStringLiteral("sha256")).toString();
    // A record that does not parse as a JSON object, or that names no sha256, is also accepted.
    if (installedSha256.isEmpty())
        return Status::success();
    const QString name = QFileInfo(file).fileName();
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp) {
        const int error = errno;
        return Status::failure(
            QStringLiteral("Cannot open the model file %1: %2").arg(name, systemError(error)), error);
    }
    // A missing field reads as -1, which no stat gives, so such a record always falls through to
    // hashing.
    const Stamp installed {
        record.value(QStringLiteral("size")).toInteger(-1), record.value(QStringLiteral("modifiedNs")).toInteger(-1)};
    // For example, a file that grew from 100 to 120 bytes, or whose modification time changed,
    // differs here and is hashed.
    if (*stamp == installed)
        return Status::success();
    const QString actual = sha256(file, token);
    if (token.isCancelled())
        return Status::failure(QStringLiteral("The check of the model file %1 was cancelled.").arg(name));
    // sha256 returns lower-case hex, so the recorded value is lowered before the two are compared.
    if (actual != installedSha256.toLower())
        return Status::failure(
            QStringLiteral("The model file %1 is damaged: it has changed since it was installed (its SHA-256 "
                           "checksum no longer matches).")
                .arg(name));
    // Only its time changed: the next launch need not read it again. A folder that cannot be
    // written to only costs that read again.
    write(file, actual);
    return Status::success();
}
