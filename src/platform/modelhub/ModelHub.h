#pragma once

#include "platform/core/Result.h"
#include "platform/tasks/CancellationToken.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// What to fetch from a model repository on the Hugging Face hub, and where to put it.
struct ModelHubRequest
{
    // "owner/name" of the repository the file is downloaded from.
    QString repository;
    QString revision = QStringLiteral("main");
    // The file in the repository, for example "ggml-small.bin".
    QString fileName;
    // The folder that receives the variant folder (and keeps the download bookkeeping below
    // ".cache/huggingface/download").
    QString location;
    // The variant folder's name; it holds the file once the download has been verified.
    QString variantFolderName;
    // Checks the whole downloaded file before it is installed (on a worker thread); a failure
    // keeps it out of the variant folder. None accepts every file.
    std::function<Status(const QString &file)> checkFile = {};
};

// Downloads model variants from the hub into variant folders.
class ModelHub
{
public:
    // The fraction of the file received, 0 to 1. May be called on any thread.
    using Progress = std::function<void(double fraction)>;

    virtual ~ModelHub() = default;

    // Fetches the request's file and, only once it is known to be complete (its length or
    // checksum verified, or a chunked body that ended properly) and it passes the request's
    // check, makes the variant folder appear holding it. The result is the variant folder's path, or a description of
    // the failure (with the words "404", "timed out", "network", "Could not connect",
    // "incomplete", "cancelled", "No such file or directory" where they apply); a failure that
    // the system reported (a full disk, no permission) also carries its error number. Runs on
    // the main thread; a cancelled token stops the transfer.
    virtual QCoro::Task<Result<QString>> downloadVariant(
        ModelHubRequest request, Progress progress, CancellationToken token)
        = 0;
};
