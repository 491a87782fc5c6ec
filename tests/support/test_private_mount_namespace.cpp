#include "SmallFileSystem.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray mountTable(const QString &process)
{
    QFile table(QStringLiteral("/proc/%1/mountinfo").arg(process));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

} // namespace

// What a test executable with private mounts may do, and what it must not.
class TestPrivateMountNamespace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A mount of the test is seen by the test, and not by the process that started it.
    void mountsStayInsideTheProcess()
    {
        SmallFileSystem disk;
        QUILLVANE_MOUNT_SMALL_FILE_SYSTEM(disk, 64 * 1024);
        const QByteArray mountPoint = ' ' + QFile::encodeName(disk.path()) + ' ';
        QVERIFY(mountTable(QStringLiteral("self")).contains(mountPoint));
        const QByteArray parent = mountTable(QString::number(::getppid()));
        QVERIFY2(!parent.isEmpty(), "cannot read the mount table of the parent process");
        QVERIFY(!parent.contains(mountPoint));
    }

    // The right to mount is all a normal user gains: the user's own files keep their modes for
    // the test process, as they do for the programs it starts.
    void aNormalUserGainsNoRightsOverFiles()
    {
        QUILLVANE_REQUIRE_PRIVATE_MOUNTS();
        if (::geteuid() == 0)
            QSKIP("root reads every file anyway");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("closed"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        QVERIFY2(!file.open(QIODevice::ReadOnly), "a file of mode 000 opened for reading");
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0500) == 0);
        QVERIFY2(!QFile(folder.filePath(QStringLiteral("new"))).open(QIODevice::WriteOnly),
            "a file was made in a folder of mode 0500");
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0700) == 0);
    }
};

QUILLVANE_TEST_MAIN_WITH_PRIVATE_MOUNTS(TestPrivateMountNamespace)
#include "test_private_mount_namespace.moc"
