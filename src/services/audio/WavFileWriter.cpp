/*
 * Creates the file with POSIX calls, so that creation is exclusive and owner-only, then hands the
 * descriptor to libsndfile, which writes mono 32-bit float WAV frames. `close` finishes libsndfile
 * first and closes the descriptor after it; the destructor calls `close`.
 */
#include "WavFileWriter.h"

#include <QFile>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WavFileWriter::WavFileWriter(int descriptor, SNDFILE *file)
    : m_descriptor(descriptor)
    , m_file(file)
{ }

WavFileWriter::~WavFileWriter()
{
    close();
}

Result<std::unique_ptr<WavFileWriter>> WavFileWriter::createNew(
    const QString &path, int sampleRate, bool *alreadyExists)
{
    using Outcome = Result<std::unique_ptr<WavFileWriter>>;
    if (alreadyExists)
        *alreadyExists = false;
    const QByteArray native = QFile::encodeName(path);
    // With O_EXCL, creation fails with EEXIST when the name is taken, which the caller uses to
    // move on to the next name. O_NOFOLLOW refuses a symbolic link in the last component.
    const int descriptor = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        const int error = errno;
        if (alreadyExists)
            *alreadyExists = error == EEXIST;
        return Outcome::failure(QStringLiteral("The recording file could not be created: %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    // The mode given to open() passes through the umask; make it exactly owner-only.
    ::fchmod(descriptor, 0600);
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // With SF_FALSE, libsndfile leaves the descriptor open when it closes, so the writer closes it
    // on its own.
    SNDFILE *file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        const QString reason = QString::fromUtf8(sf_strerror(nullptr));
        ::close(descriptor);
        ::unlink(native.constData());
        return Outcome::failure(QStringLiteral("The recording file could not be created: %1").arg(reason));
    }
    // A plain format chunk and data, without the peak bookkeeping libsndfile adds to float files.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return std::unique_ptr<WavFileWriter>(new WavFileWriter(descriptor, file));
}

bool WavFileWriter::write(std::span<const float> samples)
{
    if (!m_file)
        return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    // sf_writef_float counts frames; with one channel, each sample is one frame.
    return sf_writef_float(m_file, samples.data(), count) == count;
}

bool WavFileWriter::close()
{
    bool ok = true;
    if (m_file) {
        ok = sf_close(m_file) == 0;
        m_file = nullptr;
    }
    if (m_descriptor >= 0) {
        // The descriptor is closed even when sf_close failed, and the result is false if either
        // step failed.
        ok = ::close(m_descriptor) == 0 && ok;
        m_descriptor = -1;
    }
    return ok;
}
