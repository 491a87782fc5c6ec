#include "PrivateMountNamespace.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString &refusal()
{
    static QString reason;
    return reason;
}

bool &entered()
{
    static bool value = false;
    return value;
}

bool &tried()
{
    static bool value = false;
    return value;
}

void refuse(const char *what)
{
    refusal() = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeProcFile(const char *path, const QByteArray &content)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written;
}

// The creator of a user namespace holds every capability in it, also over the files of its own
// user: it would read a file of mode 000 as root does. It keeps the right to mount alone.
bool keepOnlyTheRightToMount()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted = CAP_TO_MASK(CAP_SYS_ADMIN);
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective = CAP_TO_MASK(CAP_SYS_ADMIN);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Some kernels let a user namespace be created and then deny its capabilities (AppArmor's
// restriction of unprivileged user namespaces): a trial mount tells. Null when it succeeded, else
// what failed, with errno set.
const char *trialMountRefusal(bool normalUser)
{
    const char *tmp = std::getenv("TMPDIR");
    QByteArray folder = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/quillvane-mount-trial.XXXXXX";
    if (!::mkdtemp(folder.data()))
        return "cannot make a folder to try a mount on in the temporary folder";
    const bool mounted = ::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4096") == 0;
    const int mountError = errno;
    if (mounted)
        ::umount2(folder.constData(), MNT_DETACH);
    ::rmdir(folder.constData());
    errno = mountError;
    if (mounted)
        return nullptr;
    return normalUser ? "this machine refuses a normal user's mounts in a user namespace of its own"
                      : "cannot mount a tmpfs in the new mount namespace";
}

} // namespace

void PrivateMountNamespace::enter()
{
    if (tried())
        return;
    tried() = true;
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (user != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            refuse("this machine lets no normal user create a user namespace (unprivileged user namespaces are off)");
            return;
        }
        // The user's own ids, mapped onto themselves. Without the mapping the process would be
        // nobody to every server it talks to: that is no state to run a test in.
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", QByteArray::number(user) + ' ' + QByteArray::number(user) + " 1")
            || !writeProcFile(
                "/proc/self/gid_map", QByteArray::number(group) + ' ' + QByteArray::number(group) + " 1")) {
            std::fprintf(stderr, "cannot map the user's own ids in a new user namespace: %s\n", std::strerror(errno));
            std::exit(1);
        }
        if (!keepOnlyTheRightToMount()) {
            std::fprintf(stderr, "cannot give up the capabilities of a new user namespace: %s\n", std::strerror(errno));
            std::exit(1);
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        refuse("cannot create a mount namespace");
        return;
    }
    // Nothing mounted here may reach the namespace the process came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        refuse("cannot make the mounts of the new mount namespace private");
        return;
    }
    if (const char *refused = trialMountRefusal(user != 0)) {
        refuse(refused);
        return;
    }
    entered() = true;
}

bool PrivateMountNamespace::attempted()
{
    return tried();
}

bool PrivateMountNamespace::available(QString *reason)
{
    if (!entered() && reason)
        *reason = refusal();
    return entered();
}
