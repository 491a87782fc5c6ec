#include "TestMain.h"

#include "platform/files/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Whether fchmod answers as on a file system without Unix modes (FAT, exFAT, some network
// shares): vfat refuses a mode it cannot keep with EPERM.
std::atomic<bool> modesRefused {false};

} // namespace

// Every change of mode in this test program passes here, the writer's included.
extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (modesRefused.load()) {
        errno = EPERM;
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
        modesRefused = false;
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sub")));
    }

    void cleanup()
    {
        modesRefused = false;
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

    // On a file system that cannot keep modes (a FAT or exFAT USB stick), the write succeeds
    // with the mode the file system gives.
    void fileSystemWithoutModesIsNoFailure_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replaced file") << true;
    }

    void fileSystemWithoutModesIsNoFailure()
    {
        QFETCH(bool, existing);
        const QString path = at(QStringLiteral("Quillvane_History.json"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        modesRefused = true;
        const Status written = DurableFile::write(path, "[]", 0600);
        modesRefused = false;
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QCOMPARE(contentOf(path), QByteArray("[]"));
        QCOMPARE(leftovers(QString()), QStringList());
    }
};

QUILLVANE_TEST_MAIN(TestDurableFile)
#include "test_durable_file.moc"
