#include "TestMain.h"

#include "platform/files/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The error number fchmod answers with, or 0 for the real call: file systems without Unix
// modes refuse a mode they cannot keep (vfat with EPERM, some network shares with EOPNOTSUPP,
// FAT through FUSE with ENOSYS).
std::atomic<int> fchmodRefusal {0};

} // namespace

// Every change of mode in this test program passes here, the writer's included.
extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (const int refusal = fchmodRefusal.load()) {
        errno = refusal;
        return -1;
    }
    return int(::syscall(SYS_fchmod, fd, mode));
}

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

unsigned modeOf(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0xffffu;
}

bool isLink(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A FAT file system in an image file, mounted through FUSE (fusefat), as a USB stick is on
// desktops that mount removable drives in user space: it keeps no Unix modes, and fchmod
// answers ENOSYS there. Unmounted when the object goes.
class FuseFatMount
{
public:
    FuseFatMount() = default;
    ~FuseFatMount()
    {
        if (!m_mounted)
            return;
        if (QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), path()}) != 0)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    FuseFatMount(const FuseFatMount &) = delete;
    FuseFatMount &operator=(const FuseFatMount &) = delete;

    // Whether this machine lets the user mount through FUSE at all: /dev/fuse must be open to
    // the user (stock Debian makes it 0666, some containers 0600), and a normal user mounts
    // through the setuid fusermount. False with the reason in `reason`.
    static bool allowed(QString *reason)
    {
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            *reason = QStringLiteral("/dev/fuse is not open to this user (%1): FUSE mounts are impossible here")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        ::close(fuse);
        struct stat info = {};
        const QString fusermount = program(QStringLiteral("fusermount"));
        if (::geteuid() != 0 && !fusermount.isEmpty()
            && (::stat(QFile::encodeName(fusermount).constData(), &info) != 0 || info.st_uid != 0
                || !(info.st_mode & S_ISUID))) {
            *reason
                = QStringLiteral("%1 is not setuid root: a normal user cannot mount through FUSE here").arg(fusermount);
            return false;
        }
        return true;
    }

    // False with the reason in `error`.
    bool mount(QString *error)
    {
        const QString image = m_dir.filePath(QStringLiteral("stick.img"));
        QDir().mkpath(path());
        const QString mkfs = program(QStringLiteral("mkfs.vfat"));
        const QString fusefat = program(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fusefat.isEmpty() || program(QStringLiteral("fusermount")).isEmpty()) {
            *error = QStringLiteral("mkfs.vfat, fusefat or fusermount is missing (packages dosfstools, fusefat)");
            return false;
        }
        if (!run(mkfs, {QStringLiteral("-C"), image, QStringLiteral("4096")}, error))
            return false;
        // fusefat returns once the file system is mounted.
        if (!run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()}, error))
            return false;
        struct statfs info = {};
        constexpr long fuseMagic = 0x65735546;
        if (::statfs(QFile::encodeName(path()).constData(), &info) != 0 || long(info.f_type) != fuseMagic) {
            *error = QStringLiteral("fusefat did not mount %1 (file system type 0x%2)")
                         .arg(path(), QString::number(qulonglong(info.f_type), 16));
            return false;
        }
        m_mounted = true;
        return true;
    }

    QString path() const { return m_dir.filePath(QStringLiteral("stick")); }

private:
    // Also where root's programs lie when the PATH leaves them out.
    static QString program(const QString &name)
    {
        const QString onPath = QStandardPaths::findExecutable(name);
        return onPath.isEmpty()
            ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
            : onPath;
    }

    // Its output goes to a file: fusefat leaves a daemon behind that would hold a pipe open.
    bool run(const QString &program, const QStringList &arguments, QString *error) const
    {
        const QString log = m_dir.filePath(QStringLiteral("output"));
        QProcess process;
        process.setStandardOutputFile(log);
        process.setStandardErrorFile(log, QIODevice::Append);
        process.start(program, arguments);
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        QFile output(log);
        *error = program + QStringLiteral(" failed: ")
            + (output.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(output.readAll()) : QString())
            + process.errorString();
        return false;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Sets the umask for the lifetime of the object.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    { }
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

} // namespace

class TestDurableFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString at(const QString &name) const { return m_dir->filePath(name); }

    // Leaves nothing but the expected names in the folders: no temporary file stays behind.
    QStringList leftovers(const QString &folder) const
    {
        return QDir(at(folder))
            .entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QStringLiteral(".json."));
    }

private Q_SLOTS:
    void init()
    {
        fchmodRefusal = 0;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sub")));
    }

    void cleanup()
    {
        fchmodRefusal = 0;
        m_dir.reset();
    }

    // A save through symbolic links replaces the file at the end of the chain, whatever the
    // links look like, and leaves every link a link.
    void writesThroughTheWholeLinkChain_data()
    {
        QTest::addColumn<QStringList>("links"); // "name>target"; "@" stands for the folder
        QTest::addColumn<QStringList>("files"); // files holding "old"
        QTest::addColumn<QString>("holder"); // where the new content must land
        QTest::newRow("plain file") << QStringList() << QStringList {"history.json"} << "history.json";
        QTest::newRow("one link") << QStringList {"history.json>b.json"} << QStringList {"b.json"} << "b.json";
        QTest::newRow("chain of relative links")
            << QStringList {"history.json>b.json", "b.json>sub/c.json"} << QStringList {"sub/c.json"} << "sub/c.json";
        QTest::newRow("absolute link in a chain")
            << QStringList {"history.json>@/b.json", "b.json>sub/c.json"} << QStringList {"sub/c.json"} << "sub/c.json";
        // A relative target is read from the folder of the link that holds it.
        QTest::newRow("relative links in other folders")
            << QStringList {"history.json>sub/b.json", "sub/b.json>../c.json"} << QStringList {"c.json"} << "c.json";
        QTest::newRow("dangling link") << QStringList {"history.json>new.json"} << QStringList() << "new.json";
        QTest::newRow("dangling chain") << QStringList {"history.json>b.json", "b.json>sub/new.json"} << QStringList()
                                        << "sub/new.json";
    }

    void writesThroughTheWholeLinkChain()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, files);
        QFETCH(QString, holder);
        for (const QString &file : files) {
            QFile old(at(file));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        for (const QString &link : links) {
            const QString target = link.section(QLatin1Char('>'), 1).replace(QLatin1Char('@'), m_dir->path());
            QVERIFY(QFile::link(target, at(link.section(QLatin1Char('>'), 0, 0))));
        }

        const Status written = DurableFile::write(at(QStringLiteral("history.json")), "new");
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(contentOf(at(holder)), QByteArray("new"));
        QVERIFY(!isLink(at(holder)));
        for (const QString &link : links)
            QVERIFY2(isLink(at(link.section(QLatin1Char('>'), 0, 0))), qPrintable(link));
        QCOMPARE(leftovers(QString()), QStringList());
        QCOMPARE(leftovers(QStringLiteral("sub")), QStringList());
    }

    // Links that lead back to themselves never end: the write fails and changes nothing.
    void linkLoopFailsWithoutChange()
    {
        QVERIFY(QFile::link(QStringLiteral("b.json"), at(QStringLiteral("history.json"))));
        QVERIFY(QFile::link(QStringLiteral("history.json"), at(QStringLiteral("b.json"))));
        const Status written = DurableFile::write(at(QStringLiteral("history.json")), "new");
        QVERIFY(!written.ok());
        QCOMPARE(written.systemError(), ELOOP);
        QVERIFY(isLink(at(QStringLiteral("history.json"))));
        QVERIFY(isLink(at(QStringLiteral("b.json"))));
        QCOMPARE(leftovers(QString()), QStringList());
    }

    // A new file gets the mode asked for, less what the umask withholds; a replaced file keeps
    // its own mode.
    void modeFollowsTheUmask_data()
    {
        QTest::addColumn<unsigned>("umask");
        QTest::addColumn<unsigned>("newFileMode");
        QTest::addColumn<unsigned>("existingMode"); // 0 for none
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("umask 022, new 0644") << 0022u << 0644u << 0u << 0644u;
        QTest::newRow("umask 077, new 0644") << 0077u << 0644u << 0u << 0600u;
        QTest::newRow("umask 027, new 0644") << 0027u << 0644u << 0u << 0640u;
        QTest::newRow("umask 077, new 0600") << 0077u << 0600u << 0u << 0600u;
        QTest::newRow("umask 077, replaced 0664") << 0077u << 0600u << 0664u << 0664u;
    }

    void modeFollowsTheUmask()
    {
        QFETCH(unsigned, umask);
        QFETCH(unsigned, newFileMode);
        QFETCH(unsigned, existingMode);
        QFETCH(unsigned, mode);
        const QString path = at(QStringLiteral("history.json"));
        if (existingMode != 0) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)), 0);
        }
        const ScopedUmask scoped {mode_t(umask)};
        const Status written = DurableFile::write(path, "new", newFileMode);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(QString::number(modeOf(path), 8), QString::number(mode, 8));
    }

    // On a file system that cannot keep modes (a FAT or exFAT USB stick, a network share), the
    // write succeeds with the mode the file system gives. Which answers mean that is chosen by
    // the error number; any other refusal fails the write and leaves the file as it was.
    void fileSystemWithoutModesIsNoFailure_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("written");
        QTest::newRow("EPERM, new file") << EPERM << false << true;
        QTest::newRow("EPERM, replaced file") << EPERM << true << true;
        QTest::newRow("EOPNOTSUPP, replaced file") << EOPNOTSUPP << true << true;
        QTest::newRow("ENOSYS, new file") << ENOSYS << false << true;
        QTest::newRow("ENOSYS, replaced file") << ENOSYS << true << true;
        QTest::newRow("EIO, replaced file") << EIO << true << false;
    }

    void fileSystemWithoutModesIsNoFailure()
    {
        QFETCH(int, refusal);
        QFETCH(bool, existing);
        QFETCH(bool, written);
        const QString path = at(QStringLiteral("Quillvane_History.json"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        fchmodRefusal = refusal;
        const Status result = DurableFile::write(path, "[]", 0600);
        fchmodRefusal = 0;
        QVERIFY2(result.ok() == written, qPrintable(result.error()));
        if (!written)
            QCOMPARE(result.systemError(), refusal);
        QCOMPARE(contentOf(path), written ? QByteArray("[]") : QByteArray("old"));
        QCOMPARE(leftovers(QString()), QStringList());
    }

    // An export to a FAT stick that the desktop mounted through FUSE, where fchmod answers ENOSYS.
    void writesToAFatStickMountedThroughFuse_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replaced file") << true;
    }

    void writesToAFatStickMountedThroughFuse()
    {
        QFETCH(bool, existing);
        QString error;
        if (!FuseFatMount::allowed(&error))
            QSKIP(qPrintable(error));
        FuseFatMount stick;
        if (!stick.mount(&error)) {
            if (insideTestSession())
                QFAIL(qPrintable(error));
            QSKIP(qPrintable(error));
        }
        const QString path = stick.path() + QStringLiteral("/Quillvane_History.json");
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        {
            // What the file system answers, asked directly.
            const int fd = ::open(QFile::encodeName(stick.path() + QStringLiteral("/probe")).constData(),
                O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            const int answer = ::fchmod(fd, 0600) == 0 ? 0 : errno;
            ::close(fd);
            QCOMPARE(answer, ENOSYS);
            QVERIFY(QFile::remove(stick.path() + QStringLiteral("/probe")));
        }

        const Status written = DurableFile::write(path, "[]", 0600);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(contentOf(path), QByteArray("[]"));
        QCOMPARE(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList {QStringLiteral("Quillvane_History.json")});
    }
};

QUILLVANE_TEST_MAIN(TestDurableFile)
#include "test_durable_file.moc"
